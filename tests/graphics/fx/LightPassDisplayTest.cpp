// The light pass of a real frame: point lights brighten the light target within their radius,
// measured from the feet of a player standing on the surface, whether the camera stands outside
// their volume or inside it; blob lights leave the blend as they found it; directional lights
// hand over their direction.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Application.h"
#include "graphics/fx/LightPassFixture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "support/MoonlitGround.h"

namespace gfx = platform::gfx;

namespace {

using LightPass = LightPassFixture;

TEST_F(LightPass, APointLightBrightensTheSurfacesWithinItsRadiusAndNothingBeyond) {
    const size_t near = pixelOf(Vector3(-6, 0, 0)), beside = pixelOf(Vector3(-5, 0, 0));
    const size_t pastTheRadius = pixelOf(Vector3(-3.9f, 0, 0)), far = pixelOf(Vector3(6, 0, 0));
    const std::vector<uint32_t> unlit = frame();
    EXPECT_EQ(lightTarget()[near], glowColour) << "no lights: the glow alone";

    makeLight(LightComponent::Point, btVector3(-6, 1, 0), 2.0f, Vector4(0.5f, 0.5f, 0.5f, 1));
    const std::vector<uint32_t> lit = frame();
    const std::vector<uint32_t> light = lightTarget();
    // One unit under a light of radius 2: most of half its grey added to the glow (the light
    // falls off mildly toward its rim, and reaches the point the pixel sees a little aslant).
    // How far it reaches, and from where, is measured below.
    EXPECT_GT(channel(light[near], 16), 0x30 + 0.40 * 255) << std::hex << light[near];
    EXPECT_LT(channel(light[near], 16), 0x30 + 0.47 * 255);
    EXPECT_EQ(channel(light[near], 16) - 0x30, channel(light[near], 0) - 0x10) << "grey light";
    EXPECT_GT(channel(light[near], 16), channel(light[beside], 16)) << "dimmer further away";
    EXPECT_GT(channel(light[beside], 16), 0x30 + 0x20);
    // 2.1 aside lies past its radius from wherever over the plate it is measured; the far
    // surface lies well past it.
    EXPECT_EQ(light[pastTheRadius], glowColour) << "past its radius";
    EXPECT_EQ(light[far], glowColour) << "out of its reach";
    EXPECT_GT(channel(lit[near], 16), channel(unlit[near], 16) + 40) << "the picture shows it";
    EXPECT_EQ(lit[pastTheRadius], unlit[pastTheRadius]);
    EXPECT_EQ(lit[far], unlit[far]);

    // With the lights off the light target keeps what the G-buffer wrote.
    DebugFlags::getInstance().lightsOn = false;
    frame();
    EXPECT_EQ(lightTarget()[near], glowColour);
}

TEST_F(LightPass, APointLightReachesAsFarAsItsRadiusFromTheFeetOfAPlayerStandingOnTheSurface) {
    // A light of radius 4, 3 over the plate. Its reach is measured from the feet of a player
    // standing on the surface (0.3 over it): neither from the surface itself, which lies past
    // the radius at a spot the light reaches, nor from higher up the body, 0.6 over it, which
    // lies within the radius at a spot it does not reach.
    const btVector3 lamp(-5, 3, 0);
    const float radius = 4.0f, margin = 0.05f;
    makeLight(LightComponent::Point, lamp, radius, Vector4(0.5f, 0.5f, 0.5f, 1));
    frame();
    const std::vector<uint32_t> light = lightTarget();
    struct Spot {
        const char* name;
        float fromTheFoot;  // along x from the point under the light
        bool reached;
    };
    for (const Spot& spot : {Spot{"within the radius from the feet, past it from the surface", 2.8f, true},
                             Spot{"past the radius from the feet, within it from higher up", 3.08f, false}}) {
        SCOPED_TRACE(spot.name);
        const size_t pixel = pixelOf(Vector3(lamp.x() + spot.fromTheFoot, 0, 0));
        // The surface the pass shades at the pixel, as it finds it from the depth target.
        const Vector3 seen = surfaceSeenAt(pixel);
        ASSERT_NEAR(seen.y, 0.0f, 0.15f) << "the pixel shows the plate";
        const btVector3 surface(seen.x, seen.y, seen.z);
        const float fromTheFeet = (feetStandingAt(seen.x, seen.y, seen.z) - lamp).length();
        if (spot.reached) {
            ASSERT_LT(fromTheFeet, radius - margin);
            ASSERT_GT((surface - lamp).length(), radius + margin) << "the surface itself lies past the radius";
            EXPECT_GT(channel(light[pixel], 16), 0x30 + 0x10) << std::hex << light[pixel];
        } else {
            ASSERT_GT(fromTheFeet, radius + margin);
            ASSERT_LT((surface + btVector3(0, 0.6f, 0) - lamp).length(), radius - margin) << "higher up lies within it";
            EXPECT_EQ(light[pixel], glowColour) << std::hex << light[pixel];
        }
    }
}

TEST_F(LightPass, APointLightLightsTheGroundWhetherTheCameraIsOutsideOrInsideItsVolume) {
    const Vector3 under(0, 0, 0);
    const size_t pixel = pixelOf(under);
    const std::vector<uint32_t> unlit = frame();
    const btVector3 at(0, 1, 0);
    const Vector4& eye = camera()->eye;
    const float distance = at.distance(btVector3(eye.x, eye.y, eye.z));
    ASSERT_NEAR(distance, 35.5f, 0.1f);
    // The drawn volume reaches 5 x the radius: 34.5 leaves the camera outside, 36 takes it in.
    struct Case {
        const char* name;
        float radius;
    };
    for (const Case& c : {Case{"camera outside", 6.9f}, Case{"camera inside", 7.2f}}) {
        ASSERT_EQ(5 * c.radius > distance, c.radius > 7) << c.name;
        LightComponent* light = makeLight(LightComponent::Point, at, c.radius, Vector4(1, 1, 1, 1));
        const std::vector<uint32_t> lit = frame();
        const std::vector<uint32_t> target = lightTarget();
        // One unit under a light of radius about 7: nearly the whole white light over the glow.
        EXPECT_GE(channel(target[pixel], 16), 0xF0) << c.name << std::hex << " " << target[pixel];
        EXPECT_GE(channel(target[pixel], 0), 0xE0) << c.name;
        EXPECT_GT(brightness(lit[pixel]), brightness(unlit[pixel]) + 60) << c.name << ": the picture shows it";
        // Two units aside it falls more aslant: weaker, but there.
        const int aside = channel(target[pixelOf(Vector3(2, 0, 0))], 16);
        EXPECT_GT(aside, 0x30 + 0x40) << c.name;
        EXPECT_LT(aside, channel(target[pixel], 16)) << c.name;
        EntityManager::getInstance().destroyEntity(light->owner, true);
    }
    frame();
    EXPECT_EQ(lightTarget()[pixel], glowColour) << "the lights are gone";
}

TEST_F(LightPass, ABlobLightLeavesTheBlendAtAdditionDrawnOrCulled) {
    makeLight(LightComponent::Blob, btVector3(3, 0.1f, 2), 0.5f, Vector4(0.0125f, 0.025f, 0.0325f, 1));
    frame();
    unsigned op = 0;
    application.device->getRenderState(gfx::RsBlendOp, &op);
    EXPECT_EQ(op, unsigned(gfx::BlendOpAdd));

    // Out of view, the blob is not drawn and the blend is put back all the same.
    RendererSystem& renderer = RendererSystem::getInstance();
    LightComponent* away = makeLight(LightComponent::Blob, btVector3(0, 0, 500), 0.5f, Vector4(0, 0, 0, 1));
    gfx::Device* device = application.device;
    device->beginScene();
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpMax);
    renderer.renderBlobLight(EntityManager::getInstance().getComponent<TransformComponent>(away->owner), away);
    device->endScene();
    device->getRenderState(gfx::RsBlendOp, &op);
    EXPECT_EQ(op, unsigned(gfx::BlendOpAdd));
}

TEST_F(LightPass, DirectionalLightsGiveTheirDirectionAndLightsWithoutSizeDrawNothing) {
    gfx::Effect* effect = application.effect;
    LightComponent* moon = makeLight(LightComponent::Directional, btVector3(0, 0, 0), 0, Vector4(0.35f, 0.35f, 0.4f, 1));
    moon->direction = Vector3(0.6f, -0.8f, 0);
    // Neither a spot light, nor a disabled point light, nor lights of no radius or no direction
    // change anything.
    makeLight(LightComponent::Spot, btVector3(0, 1, 0), 5.0f, Vector4(1, 1, 1, 1));
    makeLight(LightComponent::Point, btVector3(0, 1, 0), 5.0f, Vector4(1, 1, 1, 1))->enabled = false;
    makeLight(LightComponent::Point, btVector3(0, 1, 0), 0.0f, Vector4(1, 1, 1, 1));
    makeLight(LightComponent::Blob, btVector3(0, 0.1f, 0), 0.0f, Vector4(0, 0, 0, 1));
    makeLight(LightComponent::Directional, btVector3(0, 0, 0), 0, Vector4(1, 1, 1, 1))->direction = Vector3(0, 0, 0);
    frame();
    float direction[3] = {};
    effect->getFloatArray("LightDir", direction, 3);
    EXPECT_FLOAT_EQ(direction[0], 0.6f);
    EXPECT_FLOAT_EQ(direction[1], -0.8f);
    const std::vector<uint32_t> light = lightTarget();
    EXPECT_EQ(light[pixelOf(Vector3(0, 0, 0))], glowColour);

    // With the lights off the direction keeps its value.
    moon->direction = Vector3(0, -1, 0);
    DebugFlags::getInstance().lightsOn = false;
    frame();
    effect->getFloatArray("LightDir", direction, 3);
    EXPECT_FLOAT_EQ(direction[0], 0.6f);
}

TEST_F(LightPass, FlickeringLightsDimAndSwellOutOfStepWithinTheirBounds) {
    gfx::Effect* effect = application.effect;
    LightComponent* a = makeLight(LightComponent::Point, btVector3(-2, 1, 0), 1.0f, Vector4(1, 1, 1, 1));
    LightComponent* b = makeLight(LightComponent::Point, btVector3(2, 1, 0), 1.0f, Vector4(1, 1, 1, 1));
    a->flicker = b->flicker = true;
    // Only the last light drawn leaves its values on the effect: draw each alone.
    float radius[2], intensity[2];
    for (int i = 0; i < 2; ++i) {
        (i == 0 ? b : a)->enabled = false;
        (i == 0 ? a : b)->enabled = true;
        frame();
        effect->getFloat("LightRadius", &radius[i]);
        effect->getFloat("LightIntensity", &intensity[i]);
        EXPECT_LE(std::abs(radius[i] - 1.0f), 0.03f + 1e-6f);
        EXPECT_GE(intensity[i], 0.8f - 1e-6f);
        EXPECT_LE(intensity[i], 1.0f + 1e-6f);
    }
    EXPECT_NE(intensity[0], intensity[1]) << "different ids flicker out of step";
    EXPECT_EQ(a->radius, 1.0f) << "the light itself keeps its radius";
}

}  // namespace
