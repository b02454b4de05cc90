// The post-processing chain on real frames: a plate at the origin seen by the gameplay camera of
// a level without a player (about 36 units away), drawn the game's way; each step run on its own
// over the composed picture, and the whole chain through the game's frame.
#include <gtest/gtest.h>

#include <memory>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"

namespace gfx = platform::gfx;

namespace {

constexpr uint32_t plateColour = 0xFFC08040;
constexpr int fogR = 26, fogG = 51, fogB = 64;  // (0.1, 0.2, 0.25)

const char* const plateLevel = R"(<scene subFile="plates">
  <obj><name>plate</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>
    <model><mesh>plate</mesh><aabb>-8 0 -8 8 0 8</aabb>
      <mat><material_name>tech_basic</material_name><diffuse>test\plate</diffuse></mat>
    </model></obj>
</scene>)";

class PostChain : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        folder = std::make_unique<LevelFolder>();
        folder->writeScene("plates", plateLevel);
        folder->writePlateMesh("plates/plate.mesh", 8);
        folder->writeSolidTexture("test/plate.tga", plateColour);
        ASSERT_TRUE(start("plates"));
    }
    void TearDown() override {
        DebugFlags::getInstance().postFxOn = true;
        DebugFlags::getInstance().fogOn = true;
        DebugFlags::getInstance().drawMode = 0;
        GameFrames::TearDown();
        folder.reset();
    }
    RendererSystem& renderer() { return RendererSystem::getInstance(); }
    static size_t centre() { return size_t(H / 2) * W + size_t(W / 2); }

    // The frame up to the composition, with the post steps of `steps` after it; finalRT read back.
    template <class Steps>
    std::vector<uint32_t> composedThen(Steps steps) {
        RendererSystem& r = renderer();
        gfx::Device* device = application.device;
        device->beginScene();
        r.clearRenderTargets();
        r.setFrameConstants();
        r.renderGBuffer();
        r.renderComposition();
        steps(r);
        device->endScene();
        return readTarget(r.finalRT);
    }
    static void expectNear(uint32_t pixel, int r, int g, int b, int tolerance, const char* what) {
        EXPECT_NEAR(channel(pixel, 16), r, tolerance) << what;
        EXPECT_NEAR(channel(pixel, 8), g, tolerance) << what;
        EXPECT_NEAR(channel(pixel, 0), b, tolerance) << what;
    }

    std::unique_ptr<LevelFolder> folder;
};

TEST_F(PostChain, FogLeavesWhatLiesBeforeItsStartAndCoversWhatLiesBeyondItsEnd) {
    const uint32_t composed = composedThen([](RendererSystem&) {})[centre()];
    ASSERT_NE(rgb(composed), 0u) << "the plate is in the picture";
    const int r0 = channel(composed, 16), g0 = channel(composed, 8), b0 = channel(composed, 0);
    struct Case {
        float start, end;
        double fogShare;  // of the plate's pixel, 36 units away
        const char* what;
    } cases[] = {
        {50, 80, 0.0, "the plate lies before the fog"},
        {1, 35, 1.0, "the plate lies beyond the fog's end (the default range)"},
    };
    for (const Case& c : cases) {
        renderer().setFog(c.start, c.end);
        const std::vector<uint32_t> fogged = composedThen([](RendererSystem& r) { r.applyFog(); });
        const double s = c.fogShare;
        expectNear(fogged[centre()], int(r0 + (fogR - r0) * s + 0.5), int(g0 + (fogG - g0) * s + 0.5),
                   int(b0 + (fogB - b0) * s + 0.5), 2, c.what);
        expectNear(fogged[0], fogR, fogG, fogB, 2, "nothing drawn: the far plane is in full fog");
    }
    // Part of the way in, the plate is moved toward the fog colour but does not reach it.
    renderer().setFog(20, 60);
    const uint32_t partial = composedThen([](RendererSystem& r) { r.applyFog(); })[centre()];
    EXPECT_LT(channel(partial, 16), r0 - 5);
    EXPECT_GT(channel(partial, 16), fogR + 5);
    EXPECT_GT(channel(partial, 0), b0);
}

TEST_F(PostChain, TheSkyFillsOnlyWhereTheDepthIsFar) {
    const std::vector<uint32_t> before = composedThen([](RendererSystem&) {});
    const std::vector<uint32_t> after = composedThen([](RendererSystem& r) { r.renderSkybox(); });
    const std::vector<float> depth = readDepth(renderer().depthRT);
    size_t sky = 0, kept = 0, far = 0, near = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (depth[i] < 1.0f) {
            ++near;
            kept += after[i] == before[i];
        } else {
            ++far;
            const uint32_t p = after[i];
            // The night sky: never black, blue above green above red.
            sky += rgb(p) != 0 && channel(p, 0) > channel(p, 8) && channel(p, 8) >= channel(p, 16);
        }
    }
    ASSERT_GT(far, after.size() / 10);
    ASSERT_GT(near, after.size() / 50);
    EXPECT_EQ(sky, far) << "every far pixel shows the sky";
    EXPECT_EQ(kept, near) << "the plate hides the sky";
}

TEST_F(PostChain, VignettingDarkensTheCornersAndLeavesTheCentre) {
    const std::vector<uint32_t> pixels = composedThen([](RendererSystem& r) {
        gfx::Surface* surface = nullptr;
        ASSERT_TRUE(gfx::succeeded(r.finalRT->getSurfaceLevel(0, &surface)));
        application.device->colorFill(surface, nullptr, 0xFFC0C0C0);
        surface->release();
        r.applyVignetting();
    });
    EXPECT_EQ(rgb(pixels[centre()]), 0xC0C0C0u);
    for (size_t corner : {size_t(0), size_t(W - 1), size_t(H - 1) * W, size_t(H) * W - 1}) {
        EXPECT_LT(channel(pixels[corner], 16), 0x50) << corner;
        EXPECT_GT(channel(pixels[corner], 16), 0) << "darkened, not blacked out";
    }
    // Darker toward the edge along the middle row.
    const size_t row = size_t(H / 2) * W;
    EXPECT_LT(channel(pixels[row + 2], 16), channel(pixels[row + W / 4], 16));
    EXPECT_LE(channel(pixels[row + W / 4], 16), channel(pixels[row + W / 2], 16));
}

TEST_F(PostChain, TheGamesFrameRunsTheChainOnlyWithPostEffectsOn) {
    DebugFlags& flags = DebugFlags::getInstance();
    flags.postFxOn = false;
    const std::vector<uint32_t> bare = frame();
    flags.postFxOn = true;
    const std::vector<uint32_t> full = frame();
    EXPECT_EQ(rgb(bare[size_t(W / 2)]), 0u) << "without post effects no sky is drawn";
    EXPECT_NE(rgb(full[size_t(W / 2)]), 0u) << "the sky above the plate";
    EXPECT_LT(channel(full[0], 0), channel(full[size_t(W / 2)], 0)) << "the corner is vignetted";
    // The plate, beyond the default fog's end, shows the fog colour (the vignette barely reaches
    // the centre).
    expectNear(full[centre()], fogR, fogG, fogB, 4, "the fogged plate");
}

// The fog's switch takes the fog pass alone out of the game's frame: the plate beyond the fog's
// end shows its own colour, and the sky and the vignette are still drawn.
TEST_F(PostChain, TheFogSwitchLeavesOnlyTheFogOut) {
    DebugFlags& flags = DebugFlags::getInstance();
    const std::vector<uint32_t> fogged = frame();
    flags.fogOn = false;
    const std::vector<uint32_t> clear = frame();
    const uint32_t composed = composedThen([](RendererSystem&) {})[centre()];
    expectNear(fogged[centre()], fogR, fogG, fogB, 4, "the fogged plate");
    expectNear(clear[centre()], channel(composed, 16), channel(composed, 8), channel(composed, 0), 12,
               "the plate without fog");
    EXPECT_GT(channel(clear[centre()], 16), fogR + 60);
    EXPECT_NE(rgb(clear[size_t(W / 2)]), 0u) << "the sky above the plate";
    EXPECT_LT(channel(clear[0], 0), channel(clear[size_t(W / 2)], 0)) << "the corner is vignetted";
}

TEST_F(PostChain, TheRenderTargetViewShowsTheChainsThreeImages) {
    DebugFlags& flags = DebugFlags::getInstance();
    flags.drawMode = 3;
    const int cw = W / 3, ch = H / 3;
    auto cellShown = [&](const std::vector<uint32_t>& pixels, int column, int row) {
        int shown = 0;
        for (int y = 2; y < ch - 2; ++y)
            for (int x = 2; x < cw - 2; ++x) shown += rgb(pixels[size_t(row * ch + y) * W + size_t(column * cw + x)]) != 0;
        return shown;
    };
    flags.postFxOn = false;
    const std::vector<uint32_t> bare = frame();
    flags.postFxOn = true;
    const std::vector<uint32_t> full = frame();
    const int area = (cw - 4) * (ch - 4);
    for (auto [column, row] : {std::pair{2, 1}, {0, 2}, {2, 2}}) {
        EXPECT_EQ(cellShown(bare, column, row), 0) << column << "," << row;
        // finalRT after fog: the fog colour over the whole cell.
        EXPECT_EQ(cellShown(full, column, row), area) << column << "," << row;
    }
}

}  // namespace
