#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/input/InputManager.h"
#include "platform/window/Window.h"
#include "support/GameStateFrame.h"
#include "support/GameWindow.h"
#include "support/InkShapes.h"

namespace {

constexpr int W = 640, H = 480;

// The splash and title screens drawn into the game window by the frame the main loop renders.
class TitleScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGameWindow(W, H));
    }
    void TearDown() override {
        if (application.gameWindow) platform::window::destroyWindow(application.gameWindow);
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            InputManager::getInstance()->update(1 / 60.0f);
            GameStateManager::getInstance().update(1 / 60.0f);
        }
    }
    static int channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
};

// The first load screen's camera system has already loaded "hardcoded/logo" at its own size
// (512 x 256) for the title overlay; the texture cache keeps that texture for the title screen's
// sized request, so the title draws it at that size from the top-left corner.
TEST_F(TitleScreens, TheTitleLogoFadesIn) {
    GameStateManager::getInstance().changeState(GameStateManager::Title);
    steps(90);  // half way: alpha 0.5
    const std::vector<uint32_t> half = renderGameStateFrame();
    steps(120);
    const std::vector<uint32_t> full = renderGameStateFrame();
    // The name in light letters within the logo's corner of the screen: eight of them in a row.
    const PixelArea logo{0, 0, 512, 256};
    const std::vector<InkShape> letters = inkShapes(full, W, logo, [](uint32_t c) { return luminance(c) > 200; });
    ASSERT_EQ(letters.size(), 8u);
    for (const InkShape& letter : letters) EXPECT_GT(letter.height(), 40);
    // Half way the same pixels are half as bright.
    int brightestHalf = 0, brightestFull = 0;
    for (int y = 0; y < logo.bottom; ++y)
        for (int x = 0; x < logo.right; ++x) {
            brightestHalf = std::max(brightestHalf, luminance(half[size_t(y) * W + size_t(x)]));
            brightestFull = std::max(brightestFull, luminance(full[size_t(y) * W + size_t(x)]));
        }
    EXPECT_NEAR(brightestHalf, brightestFull / 2, 8);
    // Beside the logo nothing is drawn.
    for (int y = 0; y < H; y += 8)
        for (int x = logo.right + 8; x < W; x += 8) ASSERT_EQ(luminance(full[size_t(y) * W + size_t(x)]), 0) << x << "," << y;
}

TEST_F(TitleScreens, TheSplashStartsInvisible) {
    GameStateManager::getInstance().changeState(GameStateManager::Splash);
    std::vector<uint32_t> first = renderGameStateFrame();
    EXPECT_LT(channel(first[H / 2 * W + W / 2], 16), 3);
    steps(120);  // a third of the way
    std::vector<uint32_t> later = renderGameStateFrame();
    EXPECT_NEAR(channel(later[H / 2 * W + W / 2], 16), 85, 8);
}

// The splash image is loaded at the screen's size and covers it: the studio's mark in the middle
// and its name in a line of letters under it.
TEST_F(TitleScreens, TheSplashShowsTheStudiosMarkAndItsName) {
    GameStateManager::getInstance().changeState(GameStateManager::Splash);
    steps(240);  // four seconds: two thirds opaque, the most the splash reaches
    const std::vector<uint32_t> pixels = renderGameStateFrame();
    auto lit = [](uint32_t c) { return luminance(c) > 100; };
    EXPECT_TRUE(lit(pixels[H / 2 * W + W / 2])) << "the mark's middle";
    const std::vector<InkShape> mark = inkShapes(pixels, W, {0, 0, W, H * 3 / 4}, lit);
    ASSERT_EQ(mark.size(), 2u) << "a disc inside a ring";
    const std::vector<InkShape> name = inkShapes(pixels, W, {0, H * 3 / 4, W, H}, lit);
    ASSERT_EQ(name.size(), 12u) << "DUSKWEND TEAM";
    for (const InkShape& letter : name) {
        EXPECT_GE(letter.height(), 16);
        EXPECT_NEAR(letter.middleY(), name[0].middleY(), 3);
    }
}

}  // namespace
