// The village's opening as a player meets it in the game window: its checkpoint's camera rail
// frames the picture with the letterbox bars, and the goddess's greeting shows its subtitle over
// the bottom bar; once the rail is over the bars go and the subtitle stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Application.h"
#include "graphics/camera/CameraSystem.h"
#include "support/GameFrames.h"

namespace {

class SequenceOverlays : public GameFrames {
protected:
    void TearDown() override {
        application.subtitles = 0;
        GameFrames::TearDown();
    }
    void passes(int count) {
        for (int i = 0; i < count; ++i) pass();
    }
    static bool black(uint32_t colour) { return rgb(colour) == 0; }
    // Pixels of the rows [top, bottom) and columns [left, right) that are not black.
    static int lit(const std::vector<uint32_t>& pixels, int top, int bottom, int left, int right) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (!black(pixels[size_t(y) * W + size_t(x)])) ++count;
        return count;
    }
};

TEST_F(SequenceOverlays, TheCheckpointsRailShowsTheBarsAndTheGreetingItsSubtitle) {
    ASSERT_TRUE(start("aldea"));
    application.subtitles = 1;
    // The greeting's subtitle comes 4 s into the level; the checkpoint's rail runs for 5 s.
    passes(28);
    CameraSystem& cameras = CameraSystem::getInstance();
    ASSERT_TRUE(cameras.isRailCameraActive());
    ASSERT_EQ(cameras.getSubtitles().currentSubtitle, "st10");
    const std::vector<uint32_t> framed = frame();
    const int bar = H / 8;
    // The top bar covers its rows whole; the bottom bar its rows beside the subtitle, which
    // stands in the middle half of the screen's width.
    EXPECT_EQ(lit(framed, 0, bar - 1, 0, W), 0);
    EXPECT_EQ(lit(framed, H - bar + 1, H, 0, W / 4 - 2), 0);
    EXPECT_EQ(lit(framed, H - bar + 1, H, 3 * W / 4 + 2, W), 0);
    EXPECT_GT(lit(framed, H - bar + 1, H, W / 4, 3 * W / 4), 50) << "the subtitle over the bar";
    EXPECT_GT(lit(framed, bar + 1, H - bar - 1, 0, W), W * H / 8) << "the village between the bars";

    // After the rail: the gameplay camera and no bars, the subtitle still there.
    passes(25);
    ASSERT_FALSE(cameras.isRailCameraActive());
    ASSERT_EQ(cameras.getSubtitles().currentSubtitle, "st10");
    const std::vector<uint32_t> open = frame();
    EXPECT_GT(lit(open, H - bar + 1, H, 0, W / 4 - 2), W / 8) << "the ground where the bar was";
    EXPECT_GT(lit(open, H - bar + 1, H, W / 4, 3 * W / 4), 50);
}

}  // namespace
