// Dark spots in the light pass of a real frame: a character's blob light darkens the ground
// under its feet, over the ambient light as well as the glow; it does not show while the lights
// are off.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "gameplay/EntityFactory.h"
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
