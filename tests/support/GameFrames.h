#pragma once
// The game as a player starts it, at a small size: "Start" opens the game window and the
// device, the loading state enters the World with a level, and the main loop runs passes on a
// tick count and a multimedia timer the test moves. Frames are then rendered the way the main
// loop renders them and read back before they are presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/StepClock.h"
#include "platform/gfx/Resources.h"

class GameFrames : public ::testing::Test {
protected:
    static constexpr int W = 320;
    static constexpr int H = 240;

    void SetUp() override;
    void TearDown() override;

    // Opens the game with the level and runs the passes that fade it in; false when the game
    // window, the device or the World is missing.
    bool start(const std::string& level);
    // One main-loop pass 100 ms after the last.
    void pass();
    // Gives the game window the X keyboard focus, as a player's click would, and runs passes
    // until the game has taken it in; false when that does not happen within seconds. Real
    // keys and pointer moves (support/XWindows.h) then reach the game.
    bool focusGameWindow();
    // A frame of the current game state, as the main loop renders it, read back unpresented.
    std::vector<uint32_t> frame();
    // A colour render target's texels (ARGB) and the float depth target's, rows top first.
    std::vector<uint32_t> readTarget(platform::gfx::Texture* target);
    std::vector<float> readDepth(platform::gfx::Texture* target);

    static uint32_t rgb(uint32_t colour) { return colour & 0xFFFFFFu; }
    static int channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

    uint32_t now = 1000;
    StepClock clock{1000};
};
