// A level of one known object seen by the gameplay camera of a level without a player, drawn
// the game's way: what the G-buffer, the composition and the forward passes write, the
// per-frame effect parameters, the technique cache, the stereo texture without a driver, and
// what the renderer makes at its start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/StereoParameters.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"

namespace gfx = platform::gfx;

namespace {

constexpr uint32_t plateColour = 0xC04080C0;  // three quarters opaque
constexpr uint32_t glowColour = 0xFF302010;

// A plate facing up at the origin, where the camera of a level without a player looks; a model
// whose mesh is missing and a model without materials stand between them.
const char* const plateLevel = R"(<scene subFile="plates">
  <obj><name>plate</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>
    <model><mesh>plate</mesh><aabb>-8 0 -8 8 0 8</aabb>
      <mat><material_name>tech_basic</material_name><diffuse>test\plate</diffuse><emissive>test\glow</emissive></mat>
    </model></obj>
  <obj><name>lost</name><transform>1 0 0 0 1 0 0 0 1 0 4 6</transform>
    <model><mesh>not_there</mesh><mat><diffuse>test\plate</diffuse></mat></model></obj>
  <obj><name>bare</name><transform>1 0 0 0 1 0 0 0 1 0 2 3</transform>
    <model><mesh>plate</mesh></model></obj>
  <obj><name>glass</name><transform>1 0 0 0 1 0 0 0 1 0 1 1.5</transform>
    <model><mesh>plate</mesh><forward>true</forward><before_outline>true</before_outline><additive>true</additive>
      <mat><material_name>tech_mix</material_name><diffuse>test\grey</diffuse><mask>test\white</mask></mat>
    </model></obj>
</scene>)";

class GBuffer : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        folder = std::make_unique<LevelFolder>();
        folder->writeScene("plates", plateLevel);
        folder->writePlateMesh("plates/plate.mesh", 8);
        folder->writeSolidTexture("test/plate.tga", plateColour);
        folder->writeSolidTexture("test/glow.tga", glowColour);
        folder->writeSolidTexture("test/grey.tga", 0xFF404040);
        folder->writeSolidTexture("test/white.tga", 0xFFFFFFFF);
        folder->write("data/meshes/particle.mesh", "not a mesh");
        ASSERT_TRUE(start("plates"));
    }
    void TearDown() override {
        GameFrames::TearDown();
        folder.reset();
    }
    RendererSystem& renderer() { return RendererSystem::getInstance(); }
    Camera* camera() { return CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera()); }
    static size_t centre() { return size_t(H / 2) * W + size_t(W / 2); }

    std::unique_ptr<LevelFolder> folder;
};

// With a camera 20 up and 30 back looking at the origin, the centre pixel sees the origin.
TEST_F(GBuffer, TheFourTargetsHoldTheObjectsColourNormalDepthAndLightUnblended) {
    // Without post effects the picture is the composition, and the forward model is not drawn.
    DebugFlags::getInstance().postFxOn = false;
    Camera* view = camera();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->eye, Vector4(0, 20, 30, 0));
    const int drawnBefore = DebugFlags::getInstance().drawnObjects;
    const std::vector<uint32_t> pixels = frame();
    EXPECT_EQ(DebugFlags::getInstance().drawnObjects - drawnBefore, 1)
        << "only the plate: the missing mesh, the model without materials and the forward model are left out";

    const uint32_t colour = readTarget(renderer().colorRT)[centre()];
    EXPECT_EQ(colour, plateColour) << std::hex << colour << ": colour and alpha as the texture has them";
    const uint32_t normal = readTarget(renderer().normalRT)[centre()];
    EXPECT_NEAR(channel(normal, 16), 128, 1);
    EXPECT_EQ(channel(normal, 8), 255);
    EXPECT_NEAR(channel(normal, 0), 128, 1);
    EXPECT_EQ(channel(normal, 24), 255);
    const uint32_t light = readTarget(renderer().lightRT)[centre()];
    EXPECT_EQ(light, glowColour);
    Vector4 projected;
    const Vector3 origin(0, 0, 0);
    vec3Transform(&projected, &origin, &view->viewProjection);
    const float depth = readDepth(renderer().depthRT)[centre()];
    EXPECT_NEAR(depth, projected.z / projected.w, 2e-6f) << "the plate's own depth, not the bare model's above it";
    EXPECT_EQ(readDepth(renderer().depthRT)[0], 1.0f) << "nothing was drawn in the corner";

    // The composed picture: the colour under the ambient light and the glow.
    float ambient[3] = {};
    application.effect->getFloatArray("AmbientLight", ambient, 3);
    const uint32_t shown = pixels[centre()];
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const float expected = float(channel(plateColour, shift)) * (ambient[i] + float(channel(glowColour, shift)) / 255.0f);
        EXPECT_NEAR(channel(shown, shift), expected, 2.0f) << "channel " << i;
    }
    EXPECT_EQ(rgb(pixels[0]), 0u);
}

TEST_F(GBuffer, EveryFrameSetsTheScreenCameraAndTargetParameters) {
    gfx::Effect* effect = application.effect;
    World::getInstance()->toggleSpecialVision();
    frame();
    Camera* view = camera();
    auto value = [&](const char* name) {
        float v = 0;
        effect->getFloat(name, &v);
        return v;
    };
    EXPECT_FLOAT_EQ(value("ScreenWidth"), 1.0f / W);
    EXPECT_FLOAT_EQ(value("ScreenHeight"), 1.0f / H);
    EXPECT_FLOAT_EQ(value("WorldTime"), World::getInstance()->worldTime);
    EXPECT_FLOAT_EQ(value("CameraNear"), 0.25f);
    EXPECT_FLOAT_EQ(value("CameraFar"), 300.0f);
    EXPECT_FLOAT_EQ(value("DistanceToTarget"), view->distance);
    EXPECT_FLOAT_EQ(value("BloomIntensity"), 3.0f) << "special vision";
    EXPECT_FLOAT_EQ(value("WiggleTime"), World::getInstance()->worldTime) << "set when special vision came on";
    float viewport[4];
    effect->getFloatArray("VportXformInv", viewport, 4);
    EXPECT_FLOAT_EQ(viewport[0], 2.0f / W);
    EXPECT_FLOAT_EQ(viewport[1], 2.0f / H);
    EXPECT_EQ(viewport[2], -1.0f);
    EXPECT_EQ(viewport[3], -1.0f);
    float eye[3], forward[3];
    effect->getFloatArray("CameraPosition", eye, 3);
    effect->getFloatArray("CameraViewDirection", forward, 3);
    EXPECT_EQ(eye[1], 20.0f);
    EXPECT_NEAR(forward[2], view->getForward().z, 1e-6f);
    Matrix viewProjection, inverse, product;
    effect->getMatrix("ViewProjection", &viewProjection);
    effect->getMatrix("InvertViewProjection", &inverse);
    EXPECT_EQ(std::memcmp(&viewProjection, &view->viewProjection, sizeof(Matrix)), 0);
    matrixMultiply(&product, &viewProjection, &inverse);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << r << c;
    for (auto [name, target] : {std::pair{"ColorRT", renderer().colorRT}, {"NormalRT", renderer().normalRT},
                                {"DepthRT", renderer().depthRT}, {"LightRT", renderer().lightRT},
                                {"FinalRT", renderer().finalRT}}) {
        gfx::BaseTexture* held = nullptr;
        effect->getTexture(name, &held);
        EXPECT_EQ(held, target) << name;
        if (held) held->release();
    }
    gfx::BaseTexture* stereo = nullptr;
    effect->getTexture("Stereo", &stereo);
    EXPECT_EQ(stereo, nullptr) << "stereo is never active without the driver";

    // Switching off leaves the wiggle's start; the bloom follows from the next frame.
    const float wiggle = value("WiggleTime");
    pass();
    World::getInstance()->toggleSpecialVision();
    EXPECT_FLOAT_EQ(value("BloomIntensity"), 3.0f);
    frame();
    EXPECT_FLOAT_EQ(value("BloomIntensity"), 1.2f);
    EXPECT_FLOAT_EQ(value("WiggleTime"), wiggle);
}

TEST_F(GBuffer, TheTechniqueCacheReachesTheEffectOnlyForANewNameUntilTheNextFrame) {
    gfx::Effect* effect = application.effect;
    RendererSystem& r = renderer();
    frame();
    r.setTechnique("tech_basic");
    EXPECT_STREQ(effect->getCurrentTechnique(), "tech_basic");
    effect->setTechnique("tech_final");
    r.setTechnique("tech_basic");
    EXPECT_STREQ(effect->getCurrentTechnique(), "tech_final") << "the same name again does not reach the effect";
    r.setTechnique("tech_mix");
    EXPECT_STREQ(effect->getCurrentTechnique(), "tech_mix");
    effect->setTechnique("tech_final");
    gfx::Device* device = application.device;
    device->beginScene();
    r.setFrameConstants();
    r.setTechnique("tech_mix");
    device->endScene();
    EXPECT_STREQ(effect->getCurrentTechnique(), "tech_mix") << "each frame starts with an empty cache";
    EXPECT_EQ(r.currentTechnique, "tech_mix");
}

TEST_F(GBuffer, AForwardModelIsDrawnBeforeTheOutlineAndAgainAfterItAdditively) {
    RendererSystem& r = renderer();
    gfx::Device* device = application.device;
    frame();
    // The glass, 1.5 in front of the plate on the camera's side, covers the centre pixel.
    device->beginScene();
    r.clearRenderTargets();
    r.setFrameConstants();
    // Each pass counts the model it draws for the debug overlay.
    int& drawn = DebugFlags::getInstance().drawnObjects;
    drawn = 0;
    r.renderForwardBeforeOutline();
    EXPECT_EQ(drawn, 1);
    const uint32_t once = readTarget(r.finalRT)[centre()];
    r.renderForwardPass();
    EXPECT_EQ(drawn, 2);
    device->endScene();
    const uint32_t twice = readTarget(r.finalRT)[centre()];
    // Its material says "tech_mix", whose white mask would show the missing second diffuse
    // texture (black); but an additive model's forward groups are drawn plain, and each draw adds
    // its colour.
    EXPECT_NEAR(channel(once, 16), 0x40, 1) << std::hex << once;
    EXPECT_NEAR(channel(twice, 16), 0x80, 2) << std::hex << twice;
    EXPECT_NEAR(channel(twice, 0), 0x80, 2);
    unsigned value = 0;
    device->getRenderState(gfx::RsDestBlend, &value);
    EXPECT_EQ(value, unsigned(gfx::BlendInvSrcAlpha)) << "the model's blend is put back";
    device->getRenderState(gfx::RsZWriteEnable, &value);
    EXPECT_EQ(value, 1u);
    gfx::Surface* target = nullptr;
    device->getRenderTarget(0, &target);
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, 0, &back);
    EXPECT_EQ(target, back) << "the passes end on the back buffer";
    target->release();
    back->release();
}

TEST_F(GBuffer, TheStereoTextureIsMadeAndFilledOnlyWhenAsked) {
    RendererSystem& r = renderer();
    ASSERT_NE(r.stereoTexture, nullptr);
    EXPECT_EQ(r.stereoTexture->width(), 8u);
    EXPECT_EQ(r.stereoTexture->height(), 1u);
    EXPECT_EQ(r.stereoTexture->format(), int(gfx::FormatA32B32G32R32F));
    EXPECT_TRUE(r.stereo->handleCreated);
    EXPECT_EQ(r.stereo->handle, nullptr);
    auto leftEye = [&] {
        gfx::LockedRect locked;
        r.stereoTexture->lockRect(0, &locked, nullptr, gfx::LockReadOnly);
        const float* texel = static_cast<const float*>(locked.bits);
        Vector4 value(texel[0], texel[1], texel[2], texel[3]);
        r.stereoTexture->unlockRect(0);
        return value;
    };
    EXPECT_EQ(leftEye().z, 0.0f) << "frames without stereo never write it";
    gfx::Device* device = application.device;
    device->beginScene();
    r.updateStereoTexture(false);
    device->endScene();
    // The left eye: minus the separation, the convergence and 1; all values are 0 here.
    EXPECT_EQ(leftEye().x, 0.0f);
    EXPECT_EQ(leftEye().y, 0.0f);
    EXPECT_EQ(leftEye().z, 1.0f);
    // Nothing changed, so the next refresh leaves the texture alone.
    gfx::LockedRect locked;
    r.stereoTexture->lockRect(0, &locked, nullptr, 0);
    static_cast<float*>(locked.bits)[2] = 5.0f;
    r.stereoTexture->unlockRect(0);
    device->beginScene();
    r.updateStereoTexture(false);
    device->endScene();
    EXPECT_EQ(leftEye().z, 5.0f);
}

TEST_F(GBuffer, TheStartWritesTheParticleQuadAndKeepsTheCachesTexturesItsOwn) {
    // The file was garbage before the game started.
    CMesh* quad = MeshCache::getInstance().getMesh("particle");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getHeader().vertexType, unsigned(VertexPositionTex));
    EXPECT_EQ(quad->getHeader().vertexCount, 4u);

    RendererSystem& r = renderer();
    EXPECT_NE(r.boxMesh, nullptr);
    EXPECT_NE(r.sphereMesh, nullptr);
    EXPECT_NE(r.skyboxTexture, nullptr);
    EXPECT_EQ(r.noiseTexture, TextureManager::getInstance().getTexture("hardcoded/noise"));
    gfx::Texture* shadow = TextureManager::getInstance().getTexture("hardcoded/shadow_creation");
    ASSERT_EQ(r.shadowCreationTexture, shadow);
    // The cache's reference and the renderer's own: the renderer's release gives back its own.
    EXPECT_EQ(shadow->addRef(), 3u);
    shadow->release();
    r.releaseDeviceObjects();
    EXPECT_EQ(shadow->addRef(), 2u);
    shadow->release();
    EXPECT_EQ(r.sprite, nullptr);
    EXPECT_EQ(r.colorRT, nullptr);
    EXPECT_EQ(application.effect, nullptr);
}

}  // namespace
