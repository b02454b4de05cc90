// The game window with its device, drawn into the way the game draws: a mesh with an effect
// technique, a box, a sprite overlay and debug text, presented and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/ShapeMesh.h"
#include "platform/window/Window.h"
#include "support/BackBufferPixels.h"
#include "support/GameWindow.h"

namespace gfx = platform::gfx;

namespace {

class GameWindowDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGameWindow());
        application.loadEffect("data/shaders/shaders.fx");
        ASSERT_NE(application.effect, nullptr);
    }
    void TearDown() override {
        MeshCache::getInstance().clear();
        application.releaseEffect();
        if (application.gameWindow) platform::window::destroyWindow(application.gameWindow);
    }

    std::vector<uint32_t> readBackBuffer() { return readApplicationBackBuffer(); }
};

}  // namespace

TEST_F(GameWindowDrawing, MeshesWithTechniquesSpritesAndTextReachTheBackBuffer) {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    CMesh* quad = MeshCache::getInstance().getMesh("quadmesh");
    ASSERT_NE(quad, nullptr);
    gfx::Texture* noise = TextureManager::getInstance().getTexture("hardcoded/noise");
    ASSERT_NE(noise, nullptr);
    gfx::Mesh* box = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createBox(device, 1, 1, 1, &box, nullptr)));
    gfx::Texture* white = nullptr;
    device->createTexture(16, 16, 1, 0, gfx::FormatA8R8G8B8, gfx::PoolManaged, &white, nullptr);
    gfx::LockedRect locked;
    white->lockRect(0, &locked, nullptr, 0);
    std::memset(locked.bits, 0xFF, 16 * 16 * 4);
    white->unlockRect(0);

    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer | gfx::ClearStencil, 0, 1.0f, 0);
    ASSERT_TRUE(gfx::succeeded(device->beginScene()));
    // The quad mesh on the left half of the screen through the forward technique. Its corners
    // run clockwise on screen, the side the default states cull, so culling goes off for it.
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    Matrix world, viewProjection;
    matrixScaling(&world, 1.0f, 2.0f, 1.0f);
    Matrix move;
    matrixTranslation(&move, -0.5f, 0.0f, 0.5f);
    matrixMultiply(&world, &world, &move);
    matrixIdentity(&viewProjection);
    effect->setTechnique("tech_fwd_basic");
    effect->setMatrix("World", &world);
    effect->setMatrix("ViewProjection", &viewProjection);
    effect->setTexture("Diffuse", noise);
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        quad->renderGroup(0);
        effect->endPass();
    }
    // The box, small, on the right, with a plain white texture and a red tint.
    Matrix boxWorld;
    matrixScaling(&boxWorld, 0.3f, 0.3f, 0.3f);
    matrixTranslation(&move, 0.6f, -0.5f, 0.5f);
    matrixMultiply(&boxWorld, &boxWorld, &move);
    effect->setMatrix("World", &boxWorld);
    effect->setTexture("Diffuse", white);
    const float red[4] = {1, 0, 0, 1};
    effect->setFloatArray("DiffuseColor", red, 4);
    effect->commitChanges();
    effect->end();
    effect->begin(&passes, 0);
    effect->beginPass(0);
    box->drawSubset(0);
    effect->endPass();
    effect->end();
    // A sprite overlay and the debug text.
    Matrix place;
    matrixTranslation(&place, 200, 20, 0);
    RendererSystem::getInstance().drawSprite(white, &place, 0xFF00FF00);
    drawDebugText(180, 200, 0xFFFFFFFF, "draw mode - %s", "deferred");
    device->endScene();
    EXPECT_TRUE(gfx::succeeded(device->present(nullptr, nullptr, nullptr, nullptr)));

    std::vector<uint32_t> pixels = readBackBuffer();
    auto at = [&](int x, int y) { return pixels[size_t(y) * 320 + size_t(x)]; };
    // The noise quad covers the left half: varied, not the clear colour.
    int distinct = 0;
    for (int x = 10; x < 150; x += 10)
        if ((at(x, 120) & 0xFFFFFF) != (at(x + 5, 120) & 0xFFFFFF)) ++distinct;
    EXPECT_GT(distinct, 5);
    EXPECT_EQ(at(170, 60) & 0xFFFFFF, 0u) << "nothing right of the quad";
    EXPECT_EQ(at(256, 180) & 0xFFFFFF, 0xFF0000u) << "the red box";
    EXPECT_EQ(at(207, 27) & 0xFFFFFF, 0x00FF00u) << "the green sprite";
    int lit = 0;
    for (int y = 200; y < 220; ++y)
        for (int x = 180; x < 320; ++x)
            if ((at(x, y) & 0xFF) > 0x80) ++lit;
    EXPECT_GT(lit, 50) << "the text";

    box->release();
    white->release();
}
