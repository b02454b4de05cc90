// The light pass of a real frame: a plate that glows faintly, seen by the gameplay camera of a
// level without a player, under lights the test makes. Point lights brighten the light target
// near them, blob lights darken it under them, directional lights hand over their direction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"

namespace gfx = platform::gfx;

namespace {

constexpr uint32_t glowColour = 0xFF302010;

const char* const plateLevel = R"(<scene subFile="plates">
  <obj><name>plate</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>
    <model><mesh>plate</mesh><aabb>-8 0 -8 8 0 8</aabb>
      <mat><material_name>tech_basic</material_name><diffuse>test\plate</diffuse><emissive>test\glow</emissive></mat>
    </model></obj>
</scene>)";

class LightPass : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The light pass is checked on the bare composition, without the post chain over it.
        DebugFlags::getInstance().postFxOn = false;
        folder = std::make_unique<LevelFolder>();
        folder->writeScene("plates", plateLevel);
        folder->writePlateMesh("plates/plate.mesh", 8);
        folder->writeSolidTexture("test/plate.tga", 0xFF808080);
        folder->writeSolidTexture("test/glow.tga", glowColour);
        ASSERT_TRUE(start("plates"));
    }
    void TearDown() override {
        DebugFlags::getInstance().lightsOn = true;
        DebugFlags::getInstance().postFxOn = true;
        GameFrames::TearDown();
        folder.reset();
    }
    LightComponent* makeLight(int kind, const btVector3& at, float radius, const Vector4& colour) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        Matrix placement;
        matrixTranslation(&placement, at.x(), at.y(), at.z());
        entities.addComponent(new TransformComponent(entity, placement), entity);
        auto* light = new LightComponent(entity, kind, colour, 1.0f);
        light->setRadius(radius);
        light->flicker = false;
        entities.addComponent(light, entity);
        return light;
    }
    // The pixel that shows the world point.
    size_t pixelOf(const Vector3& point) {
        Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
        Vector4 p;
        vec3Transform(&p, &point, &camera->viewProjection);
        const int column = int((p.x / p.w + 1) * 0.5f * W), row = int((1 - p.y / p.w) * 0.5f * H);
        return size_t(row) * W + size_t(column);
    }
    std::vector<uint32_t> lightTarget() { return readTarget(RendererSystem::getInstance().lightRT); }

    std::unique_ptr<LevelFolder> folder;
};

TEST_F(LightPass, APointLightBrightensTheSurfacesNearItAndNotFarOnes) {
    const size_t near = pixelOf(Vector3(-6, 0, 0)), beside = pixelOf(Vector3(-4, 0, 0)), far = pixelOf(Vector3(6, 0, 0));
    const std::vector<uint32_t> unlit = frame();
    EXPECT_EQ(lightTarget()[near], glowColour) << "no lights: the glow alone";

    makeLight(LightComponent::Point, btVector3(-6, 1, 0), 1.0f, Vector4(1, 1, 1, 1));
    const std::vector<uint32_t> lit = frame();
    const std::vector<uint32_t> light = lightTarget();
    // About one unit under the light of radius 1 (reach 5): near (1 - 1/5)^2 of white added to
    // the glow (the pixel sees a point a little off the one under the light).
    EXPECT_GT(channel(light[near], 16), 0x30 + 0.5 * 255) << std::hex << light[near];
    EXPECT_LT(channel(light[near], 16), 0x30 + 0.66 * 255);
    EXPECT_EQ(channel(light[near], 16) - 0x30, channel(light[near], 0) - 0x10) << "white light";
    EXPECT_GT(channel(light[near], 16), channel(light[beside], 16)) << "dimmer further away";
    EXPECT_GT(channel(light[beside], 16), 0x30);
    EXPECT_EQ(light[far], glowColour) << "out of its reach";
    EXPECT_GT(channel(lit[near], 16), channel(unlit[near], 16) + 40) << "the picture shows it";
    EXPECT_EQ(lit[far], unlit[far]);

    // With the lights off the light target keeps what the G-buffer wrote.
    DebugFlags::getInstance().lightsOn = false;
    frame();
    EXPECT_EQ(lightTarget()[near], glowColour);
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
