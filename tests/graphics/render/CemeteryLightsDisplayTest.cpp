// The cemetery's own lights and fires as the game draws them after "Start", seen from a camera
// placed beside each lantern: the lanterns light the ground round them, the fires' particles
// move from frame to frame, and the fog has the level's range.
#include <gtest/gtest.h>


#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/RendererSystem.h"
#include "support/GameFrames.h"
#include "support/ScreenPoints.h"

namespace {

class CemeteryLights : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The level as it is played once its story's opening is over: its triggers, which start
        // the intro, stay off.
        DebugFlags::getInstance().triggersOn = false;
        ASSERT_TRUE(start("cementerio"));
    }
    void TearDown() override {
        DebugFlags::getInstance().lightsOn = true;
        DebugFlags::getInstance().particlesOn = true;
        GameFrames::TearDown();
    }

    // The position of the named entity.
    Vector3 placeOf(const char* name) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.findEntityByName(name);
        TransformComponent* transform = entity ? entities.getComponent<TransformComponent>(entity) : nullptr;
        if (!transform) {
            ADD_FAILURE() << name << " is not in the level";
            return Vector3(0, 0, 0);
        }
        const btVector3* p = transform->getPosition();
        return Vector3(p->x(), p->y(), p->z());
    }
    // The rail camera (it has no controller) becomes the active one, looking from eye to target.
    void view(const Vector3& eye, const Vector3& target) {
        CameraSystem& cameras = CameraSystem::getInstance();
        Entity* rail = cameras.getRailCamera();
        cameras.setActiveCamera(rail);
        Camera* camera = CameraSystem::getCamera(rail);
        camera->lookAt(Vector4(eye, 0), Vector4(target, 0), Vector4(0, 1, 0, 0));
        camera->update(1.0f / 60.0f);
    }
    // The pixel showing the world point, or -1 off the screen.
    static long pixelOf(const Vector3& point) { return pixelShowing(point, W, H); }
    // Summed brightness of the square of pixels of the given half size round a pixel.
    static long brightness(const std::vector<uint32_t>& pixels, long centre, int half) {
        return brightnessAround(pixels, W, H, centre, half);
    }
    // How many pixels of that square differ between the two pictures.
    static int changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, long centre, int half) {
        int n = 0;
        const int cx = int(centre % W), cy = int(centre / W);
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x)
                if (x >= 0 && x < W && y >= 0 && y < H) n += rgb(a[size_t(y) * W + size_t(x)]) != rgb(b[size_t(y) * W + size_t(x)]);
        return n;
    }
};

TEST_F(CemeteryLights, EachLanternLightsTheGroundRoundItAndTheFogHasTheLevelsRange) {
    RendererSystem& renderer = RendererSystem::getInstance();
    EXPECT_EQ(renderer.fogStart, 2.0f);
    EXPECT_EQ(renderer.fogEnd, 38.0f);

    DebugFlags& flags = DebugFlags::getInstance();
    for (const char* lantern : {"point light025", "point light026"}) {
        SCOPED_TRACE(lantern);
        const Vector3 light = placeOf(lantern);
        LightComponent* component =
            EntityManager::getInstance().getComponent<LightComponent>(EntityManager::getInstance().findEntityByName(lantern));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->type, LightComponent::Point);
        // From outside the light's reach (five times its radius), looking at the lantern's foot.
        const Vector3 foot(light.x, 0, light.z);
        view(foot + Vector3(6, 4, 6), foot + Vector3(0, 0.5f, 0));
        flags.lightsOn = true;
        const std::vector<uint32_t> lit = frame();
        flags.lightsOn = false;
        const std::vector<uint32_t> dark = frame();
        // The ground a little way round the foot, on every side of the post.
        for (const Vector3& offset : {Vector3(1.2f, 0, 0), Vector3(-1.2f, 0, 0), Vector3(0, 0, 1.2f), Vector3(0, 0, -1.2f)}) {
            const long at = pixelOf(foot + offset);
            ASSERT_GE(at, 0);
            // At least 20 more on the three channels together at each of the 25 pixels.
            EXPECT_GT(brightness(lit, at, 2), brightness(dark, at, 2) + 25 * 20)
                << "beside the lantern at (" << offset.x << ", " << offset.z << ")";
        }
        // Far from it the lights change nothing.
        const long far = pixelOf(foot + Vector3(-14, 0, -14));
        if (far >= 0) {
            EXPECT_EQ(brightness(lit, far, 1), brightness(dark, far, 1));
        }
    }
}

TEST_F(CemeteryLights, TheFiresParticlesMoveBetweenTwoFrames) {
    DebugFlags& flags = DebugFlags::getInstance();
    // Steady lights, so that only what moves by itself can change the picture.
    flags.lightsOn = false;
    for (const char* fire : {"fire_007", "fire_008"}) {
        SCOPED_TRACE(fire);
        const Vector3 flame = placeOf(fire);
        view(flame + Vector3(2.5f, 0.3f, 2.5f), flame + Vector3(0, 0.3f, 0));
        const long at = pixelOf(flame + Vector3(0, 0.3f, 0));
        ASSERT_GE(at, 0);

        flags.particlesOn = true;
        const std::vector<uint32_t> before = frame();
        pass();
        const std::vector<uint32_t> after = frame();
        EXPECT_GT(changed(before, after, at, 12), 20) << "the flame and its smoke moved";

        // With the particles off nothing there moves.
        flags.particlesOn = false;
        const std::vector<uint32_t> still = frame();
        pass();
        EXPECT_EQ(changed(still, frame(), at, 12), 0);
        EXPECT_LT(brightness(still, at, 3), brightness(after, at, 3)) << "the flame is bright";
    }
}

}  // namespace
