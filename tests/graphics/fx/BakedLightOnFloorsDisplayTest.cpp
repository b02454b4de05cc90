// The light baked into a lightmap is drawn on a face exactly where the game takes the face as a
// floor, the surface a teleport lands a player standing on. Plates tilted from level to steep,
// each with a lightmap that holds light all over it, are seen by the gameplay camera of a level
// without a player (eye (0, 20, 30), looking at the origin): a plate whose body the aim's ray
// finds a floor shows the light (the frame against the same frame with the lightmaps taken
// away), and one it finds a wall shows none, in the deferred and the forward draw modes. The
// composition is read back without the post chain over it, so no plate's light blurs into its
// neighbour's pixels.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "platform/math/VectorTransforms.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"
#include "support/MoonlitGround.h"
#include "support/ScreenPoints.h"

namespace {

// A plate's tilt, as the y of its face's normal, and whether the game takes it as a floor.
struct Slope {
    float normalY;
    bool floor;
};
// Level, a roof's pitch, just either side of the floor's limit, steeper still.
const Slope slopes[] = {{1.0f, true}, {0.9f, true}, {0.82f, true}, {0.78f, false}, {0.72f, false}, {0.6f, false}};
constexpr int plates = int(sizeof slopes / sizeof slopes[0]);
constexpr float plateHalfSize = 1.2f;

float plateX(int i) { return (float(i) - 0.5f * float(plates - 1)) * 3.0f; }

class BakedLightOnFloors : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        DebugFlags::getInstance().postFxOn = false;
        folder = std::make_unique<LevelFolder>();
        // Each plate turned about x, so that its face leans toward the camera.
        std::string scene = "<scene subFile=\"slopes\">\n";
        for (int i = 0; i < plates; ++i) {
            const float c = slopes[i].normalY, s = std::sqrt(1.0f - c * c);
            scene += "  <obj><name>plate_" + std::to_string(i) + "</name><transform>1 0 0 0 " + std::to_string(c) + " " +
                     std::to_string(s) + " 0 " + std::to_string(-s) + " " + std::to_string(c) + " " +
                     std::to_string(plateX(i)) + " 0 0</transform>\n"
                     "    <model><mesh>plate</mesh><aabb>-1.2 -1.2 -1.2 1.2 1.2 1.2</aabb>\n"
                     "      <mat><material_name>tech_lightmap</material_name><diffuse>test\\plate</diffuse>"
                     "<lightmap>test\\moonlight</lightmap></mat>\n"
                     "    </model><physics/></obj>\n";
        }
        scene += "</scene>\n";
        folder->writeScene("slopes", scene);
        folder->writePlateMesh("slopes/plate.mesh", plateHalfSize);
        folder->writeSolidTexture("test/plate.tga", 0xFF808080);
        folder->writeSolidTexture("test/moonlight.tga", 0xFF59596A);
        ASSERT_TRUE(start("slopes"));
    }
    void TearDown() override {
        DebugFlags::getInstance().postFxOn = true;
        DebugFlags::getInstance().drawMode = 0;
        GameFrames::TearDown();
        folder.reset();
    }

    // The world normal the plate's face is drawn with.
    static Vector3 drawnNormal(int i) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.findEntityByName("plate_" + std::to_string(i));
        auto* model = entity ? entities.getComponent<ModelComponent>(entity) : nullptr;
        ModelPlacement placement;
        if (!model || !placeModel(entity, *model, placement)) return Vector3(0, 0, 0);
        const Vector3 up(0, 1, 0);
        Vector3 normal;
        vec3TransformNormal(&normal, &up, &placement.world);
        vec3Normalize(&normal, &normal);
        return normal;
    }
    // Whether a teleport aimed from the camera at the point lands the player standing on what
    // it hits there, as on a floor; false, with a failure, when the ray misses the point.
    static bool theAimLandsOnAFloorAt(const btVector3& point) {
        Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
        const btVector3 from(camera->eye.x, camera->eye.y, camera->eye.z);
        const btVector3 to = from + (point - from) * 1.5f;
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        closest.m_collisionFilterGroup = PhysicsSystem::rayGroup;
        closest.m_collisionFilterMask = PhysicsSystem::teleportRayMask;
        PhysicsSystem::getInstance().getWorld()->rayTest(from, to, closest);
        EXPECT_TRUE(closest.hasHit());
        EXPECT_LT((closest.m_hitPointWorld - point).length(), 0.05f) << "the aim falls on the plate";
        return closest.hasHit() && ShadowActionsComponent::landsOnAFloor(closest.m_hitNormalWorld);
    }

    std::unique_ptr<LevelFolder> folder;
};

TEST_F(BakedLightOnFloors, OnlyTheFacesTheAimTakesAsFloorsShowTheirLightmapsLight) {
    struct Mode {
        const char* name;
        int drawMode;
    };
    for (const Mode& mode : {Mode{"deferred", 0}, Mode{"forward", 1}}) {
        SCOPED_TRACE(mode.name);
        DebugFlags::getInstance().drawMode = mode.drawMode;
        const std::vector<uint32_t> baked = frame();
        std::vector<uint32_t> withoutBakedLight;
        {
            BakedLightTakenAway taken;
            withoutBakedLight = frame();
        }
        for (int i = 0; i < plates; ++i) {
            SCOPED_TRACE("a plate whose normal's y is " + std::to_string(slopes[i].normalY));
            const Vector3 normal = drawnNormal(i);
            ASSERT_NEAR(normal.y, slopes[i].normalY, 1e-3f);
            ASSERT_GE(normal.z, 0.0f) << "leaning toward the camera";
            const btVector3 middle(plateX(i), 0, 0);
            EXPECT_EQ(theAimLandsOnAFloorAt(middle), slopes[i].floor);
            const long pixel = pixelShowing(Vector3(middle.x(), middle.y(), middle.z()), W, H);
            ASSERT_GE(pixel, 0);
            const long light = brightnessAround(baked, W, H, pixel, 1) - brightnessAround(withoutBakedLight, W, H, pixel, 1);
            if (slopes[i].floor)
                EXPECT_GT(light, 9 * 12) << "a floor shows the light";
            else
                EXPECT_EQ(light, 0) << "a wall shows none of it";
        }
    }
}

}  // namespace
