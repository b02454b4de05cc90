// The cemetery as the game draws it after "Start", from the level's gameplay camera, in the
// four draw modes, and again after a device reset; with post effects off, so that the picture
// is the composition itself.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceTestHooks.h"
#include "support/GameFrames.h"

namespace gfx = platform::gfx;

namespace {

class CemeteryDrawing : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        DebugFlags::getInstance().postFxOn = false;
        // The level as it is played once its story's opening is over: its triggers, which start
        // the intro, stay off.
        DebugFlags::getInstance().triggersOn = false;
        ASSERT_TRUE(start("cementerio"));
    }
    void TearDown() override {
        DebugFlags::getInstance().postFxOn = true;
        DebugFlags::getInstance().lightsOn = true;
        GameFrames::TearDown();
    }
    RendererSystem& renderer() { return RendererSystem::getInstance(); }

    // Every pixel the G-buffer's depth marks as geometry shows something; every other pixel is
    // the clear colour. Returns the share of geometry.
    double expectPictureFollowsDepth(const std::vector<uint32_t>& pixels, const std::vector<float>& depth) {
        size_t geometry = 0, litGeometry = 0, clearSky = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (depth[i] < 1.0f) {
                ++geometry;
                if (rgb(pixels[i]) != 0) ++litGeometry;
            } else if (rgb(pixels[i]) == 0) {
                ++clearSky;
            }
        }
        const size_t sky = pixels.size() - geometry;
        EXPECT_EQ(clearSky, sky) << "where nothing was drawn the picture is the clear colour";
        EXPECT_GE(double(litGeometry), 0.995 * double(geometry)) << "where geometry was drawn it shows";
        return double(geometry) / double(pixels.size());
    }
};

TEST_F(CemeteryDrawing, DeferredShowsGeometryWhereTheCameraLooksAndTheClearColourElsewhere) {
    ASSERT_EQ(DebugFlags::getInstance().drawMode, 0);
    const std::vector<uint32_t> pixels = frame();
    const std::vector<float> depth = readDepth(renderer().depthRT);
    ASSERT_EQ(depth.size(), pixels.size());
    const double share = expectPictureFollowsDepth(pixels, depth);
    EXPECT_GT(share, 0.3) << "the ground, the walls and the graves fill much of the view";
    EXPECT_LT(share, 0.95) << "and the night sky shows above them";
    // The view looks out over the ground: the lowest row is all geometry, the top row all sky.
    for (int x = 0; x < W; ++x) {
        EXPECT_LT(depth[size_t(H - 1) * W + size_t(x)], 1.0f) << x;
        EXPECT_EQ(depth[size_t(x)], 1.0f) << x;
    }
    EXPECT_GT(DebugFlags::getInstance().drawnObjects, 0);
}

TEST_F(CemeteryDrawing, RenderTargetViewShowsTheTargetsAsAGridWithoutTheFinalPass) {
    DebugFlags::getInstance().drawMode = 3;
    const std::vector<uint32_t> pixels = frame();
    const std::vector<uint32_t> normals = readTarget(renderer().normalRT);
    const int cw = W / 3, ch = H / 3;
    auto cell = [&](int column, int row, int x, int y) { return pixels[size_t(row * ch + y) * W + size_t(column * cw + x)]; };
    // The cell of a target pixel shows that target at a third of its size.
    auto scaled = [&](const std::vector<uint32_t>& target, int x, int y) {
        return target[size_t(y * 3 + 1) * W + size_t(x * 3 + 1)];
    };
    int groundNormals = 0, skyNormals = 0, colourShown = 0, composedShown = 0;
    for (int y = 2; y < ch - 2; ++y)
        for (int x = 2; x < cw - 2; ++x) {
            const uint32_t normal = cell(1, 0, x, y);
            // The ground faces up: (0, 1, 0) is stored as (0.5, 1, 0.5).
            if (channel(normal, 8) > 240 && std::abs(channel(normal, 16) - 128) < 8) ++groundNormals;
            if (rgb(normal) == 0x7F7F7F && rgb(scaled(normals, x, y)) == 0x7F7F7F) ++skyNormals;
            // The depth target reads as (depth, 1, 1): nearly white at these distances.
            const uint32_t depth = cell(2, 0, x, y);
            ASSERT_GT(channel(depth, 16), 200) << x << "," << y;
            ASSERT_EQ(channel(depth, 8), 255);
            if (rgb(cell(0, 0, x, y)) != 0) ++colourShown;
            if (rgb(cell(1, 1, x, y)) != 0) ++composedShown;
            // Without post effects no chain has drawn its images, and no stereo texture reaches these cells.
            ASSERT_EQ(rgb(cell(2, 1, x, y)), 0u) << x << "," << y;
            ASSERT_EQ(rgb(cell(0, 2, x, y)), 0u) << x << "," << y;
            ASSERT_EQ(rgb(cell(2, 2, x, y)), 0u) << x << "," << y;
        }
    const int cellArea = (cw - 4) * (ch - 4);
    EXPECT_GT(groundNormals, cellArea / 10);
    EXPECT_GT(skyNormals, cellArea / 10);
    EXPECT_GT(colourShown, cellArea / 4);
    EXPECT_GT(composedShown, cellArea / 4);
}

TEST_F(CemeteryDrawing, WireframeDrawsTheEdgesOfWhatForwardDrawsWhole) {
    DebugFlags& flags = DebugFlags::getInstance();
    auto shown = [](const std::vector<uint32_t>& pixels) {
        size_t n = 0;
        for (uint32_t p : pixels) n += rgb(p) != 0;
        return n;
    };
    flags.drawMode = 1;
    const size_t forward = shown(frame());
    for (uint32_t texel : readTarget(renderer().colorRT)) ASSERT_EQ(texel, 0u) << "the targets are cleared, not drawn";
    flags.drawMode = 2;
    const std::vector<uint32_t> wire = frame();
    const size_t edges = shown(wire);
    EXPECT_GT(forward, size_t(W * H) / 3);
    EXPECT_GT(edges, size_t(W * H) / 100);
    EXPECT_LT(edges, forward * 2 / 3);
    // Lines leave gaps: some dark pixel has drawn pixels on both sides.
    int gaps = 0;
    for (int y = H / 2; y < H; ++y)
        for (int x = 1; x + 1 < W; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            if (rgb(wire[i]) == 0 && rgb(wire[i - 1]) != 0 && rgb(wire[i + 1]) != 0) ++gaps;
        }
    EXPECT_GT(gaps, 20);
    flags.drawMode = 0;
    EXPECT_GT(shown(frame()), edges) << "solid again";
}

TEST_F(CemeteryDrawing, AfterADeviceResetTheTargetsComeBackAndTheFrameIsDrawnAgain) {
    // The level's lanterns flicker from one pass to the next: compare the frames without them.
    DebugFlags::getInstance().lightsOn = false;
    const std::vector<uint32_t> before = frame();
    platform::gfx::simulateDeviceLoss(application.device, true);
    pass();
    ASSERT_TRUE(application.gameRunning) << "the reset succeeded";
    RendererSystem& r = renderer();
    for (gfx::Texture* target : {r.colorRT, r.normalRT, r.depthRT, r.lightRT, r.finalRT, r.scratchA, r.scratchB,
                                 r.scratchC, r.scratchD}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width(), unsigned(W));
        EXPECT_EQ(target->height(), unsigned(H));
    }
    ASSERT_NE(r.stereoTexture, nullptr);
    const std::vector<uint32_t> after = frame();
    const std::vector<float> depth = readDepth(r.depthRT);
    expectPictureFollowsDepth(after, depth);
    size_t same = 0;
    for (size_t i = 0; i < after.size(); ++i) same += after[i] == before[i];
    EXPECT_GT(same, after.size() * 9 / 10) << "the same view, nearly pixel for pixel";
}

}  // namespace
