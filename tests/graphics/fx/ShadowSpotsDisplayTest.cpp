// Dark spots in the light pass of a real frame: a shadow volume's decal blackens the ground
// within the volume's radius, and a character's blob light darkens the ground under its feet,
// both over the ambient light as well as the glow; neither shows while the lights are off.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/fx/LightPassFixture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

namespace {

class ShadowSpots : public LightPassFixture {
protected:
    // The darkest pixel within two of the one that shows the point: a spot's dark centre, wherever
    // the point falls inside its pixel.
    size_t darkestNear(const std::vector<uint32_t>& pixels, const Vector3& point) {
        const size_t at = pixelOf(point);
        size_t darkest = at;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const size_t i = size_t(int(at) + dy * W + dx);
                if (brightness(pixels[i]) < brightness(pixels[darkest])) darkest = i;
            }
        return darkest;
    }
};

TEST_F(ShadowSpots, AShadowVolumeBlackensTheGroundWithinItsRadius) {
    const Vector3 centre(-3, 0, -2);
    const std::vector<uint32_t> unlit = frame();
    Entity* volume = ShadowSystem::getInstance().createShadow(centre, Vector3(0, 1, 0));
    auto* shadow = EntityManager::getInstance().getComponent<ShadowComponent>(volume);
    ASSERT_NE(shadow, nullptr);
    // The World grows the volume as it runs.
    for (int i = 0; i < 100 && shadow->radius < 1.5f; ++i) pass();
    ASSERT_GE(shadow->radius, 1.5f);
    shadow->stopGrowing();
    const float r = shadow->radius;

    const std::vector<uint32_t> shaded = frame();
    unsigned op = 0;
    application.device->getRenderState(gfx::RsBlendOp, &op);
    EXPECT_EQ(op, unsigned(gfx::BlendOpAdd));
    // Out of view, a decal is not drawn and the blend is put back all the same.
    Entity* away = EntityFactory::getInstance().createShadow(Vector3(0, 0, 500), Vector3(0, 1, 0), 99);
    auto* awayShadow = EntityManager::getInstance().getComponent<ShadowComponent>(away);
    awayShadow->radius = 1.0f;
    gfx::Device* device = application.device;
    device->beginScene();
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpMax);
    RendererSystem::getInstance().renderShadowDecal(EntityManager::getInstance().getComponent<TransformComponent>(away),
                                                    awayShadow);
    device->endScene();
    device->getRenderState(gfx::RsBlendOp, &op);
    EXPECT_EQ(op, unsigned(gfx::BlendOpAdd));
    awayShadow->enabled = false;

    const uint32_t middle = lightTarget()[pixelOf(centre)];
    EXPECT_EQ(middle, 0u) << std::hex << middle << ": no glow and no share of the ambient light";
    // Where the volume hides a point the ground is dark; beyond its radius it is as it was.
    struct Place {
        const char* name;
        Vector3 point;
        bool dark;
    };
    const Place places[] = {
        {"centre", centre, true},
        {"half the radius aside", Vector3(centre.x + 0.5f * r, 0, centre.z), true},
        {"half the radius nearer", Vector3(centre.x, 0, centre.z + 0.5f * r), true},
        {"beyond the radius", Vector3(centre.x + 1.3f * r, 0, centre.z), false},
        {"far away", Vector3(4, 0, 4), false},
    };
    for (const Place& p : places) {
        const size_t pixel = pixelOf(p.point);
        const btVector3 point(p.point.x, p.point.y, p.point.z);
        EXPECT_EQ(ShadowSystem::getInstance().isPointInShadow(point, 0), p.dark) << p.name;
        if (p.dark) {
            EXPECT_LT(brightness(shaded[pixel]), brightness(unlit[pixel]) / 5) << p.name << std::hex << " " << shaded[pixel];
        } else {
            EXPECT_EQ(shaded[pixel], unlit[pixel]) << p.name;
        }
    }

    // A disabled volume is not drawn; an enabled one on an inactive entity is.
    const size_t pixel = pixelOf(centre);
    shadow->enabled = false;
    EXPECT_EQ(frame()[pixel], unlit[pixel]);
    shadow->enabled = true;
    volume->active = false;
    EXPECT_EQ(frame()[pixel], shaded[pixel]);
    DebugFlags::getInstance().lightsOn = false;
    EXPECT_EQ(frame()[pixel], unlit[pixel]) << "no decals while the lights are off";
}

TEST_F(ShadowSpots, ADecalDarkensWhetherTheCameraIsOutsideOrInsideItsDrawnVolume) {
    const std::vector<uint32_t> unlit = frame();
    const btVector3 at(0, 1, 0);
    const Vector4& eye = camera()->eye;
    const float distance = at.distance(btVector3(eye.x, eye.y, eye.z));
    // The drawn sphere is 5 x the radius round: 34.5 leaves the camera outside, 36.5 takes it in.
    for (float radius : {6.9f, 7.3f}) {
        ASSERT_EQ(5 * radius > distance, radius > 7) << radius;
        Entity* volume = EntityFactory::getInstance().createShadow(Vector3(at.x(), at.y(), at.z()), Vector3(0, 1, 0), 0);
        EntityManager::getInstance().getComponent<ShadowComponent>(volume)->radius = radius;
        const std::vector<uint32_t> shaded = frame();
        for (const Vector3& point : {Vector3(0, 0, 0), Vector3(2, 0, -2), Vector3(-3, 0, 1)}) {
            const size_t pixel = pixelOf(point);
            EXPECT_LT(brightness(shaded[pixel]), brightness(unlit[pixel]) / 5) << radius << " " << point.x;
        }
        EntityManager::getInstance().destroyEntity(volume, true);
    }
}

TEST_F(ShadowSpots, ACharactersBlobDarkensTheGroundUnderItsFeetAndMovesWithIt) {
    const Vector3 feet(3, 0, 2), elsewhere(-3, 0, 2);
    const std::vector<uint32_t> unlit = frame();
    // The character's origin stands one unit above the ground; its blob hangs one unit below it.
    Entity* character = EntityManager::getInstance().createEntity();
    TransformComponent* body = placeAt(character, btVector3(feet.x, 1, feet.z));
    EntityFactory::getInstance().createBlobLight(Vector3(0, -1, 0), body, 0.5f);

    const std::vector<uint32_t> shaded = frame();
    const size_t under = darkestNear(shaded, feet);
    EXPECT_LT(brightness(shaded[under]), brightness(unlit[under]) / 2) << std::hex << shaded[under];
    const uint32_t light = lightTarget()[under];
    EXPECT_LT(light >> 24, 0x40u) << std::hex << light << ": the ambient share goes under the blob";
    EXPECT_LT(brightness(light), 0x30) << std::hex << light << ": the glow too";
    size_t darker = 0, lighter = 0;
    for (size_t i = 0; i < shaded.size(); ++i) {
        darker += brightness(shaded[i]) < brightness(unlit[i]);
        lighter += brightness(shaded[i]) > brightness(unlit[i]);
    }
    EXPECT_GT(darker, 20u) << "a spot a unit round, not a few pixels";
    EXPECT_LT(darker, 200u);
    EXPECT_EQ(lighter, 0u) << "a blob only darkens";
    EXPECT_EQ(shaded[pixelOf(Vector3(feet.x + 1.5f, 0, feet.z))], unlit[pixelOf(Vector3(feet.x + 1.5f, 0, feet.z))]);

    // A brighter ambient light brightens the ground around the blob, but little under it.
    gfx::Effect* effect = application.effect;
    effect->setFloat("AmbientReductionFactor", 0.5f);
    const std::vector<uint32_t> brighter = frame();
    const int riseAround = brightness(brighter[pixelOf(elsewhere)]) - brightness(shaded[pixelOf(elsewhere)]);
    const int riseUnder = brightness(brighter[under]) - brightness(shaded[under]);
    EXPECT_GT(riseAround, 30);
    EXPECT_LT(riseUnder * 3, riseAround);
    effect->setFloat("AmbientReductionFactor", 1.0f);

    // The blob follows the character.
    btVector3 there(elsewhere.x, 1, elsewhere.z);
    there.setW(1);
    body->setPosition(there);
    const std::vector<uint32_t> moved = frame();
    EXPECT_EQ(moved[under], unlit[under]);
    const size_t underNow = darkestNear(moved, elsewhere);
    EXPECT_LT(brightness(moved[underNow]), brightness(unlit[underNow]) / 2);

    DebugFlags::getInstance().lightsOn = false;
    EXPECT_EQ(frame(), unlit) << "no blobs while the lights are off";
}

}  // namespace
