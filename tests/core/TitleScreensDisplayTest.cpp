#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/input/InputManager.h"
#include "platform/gfx/Device.h"
#include "platform/window/Window.h"
#include "support/BackBufferPixels.h"
#include "support/GameWindow.h"

namespace gfx = platform::gfx;

namespace {

// The splash and title screens drawn into the game window by the frame the main loop renders.
class TitleScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGameWindow());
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
    std::vector<uint32_t> frame() {
        gfx::Device* device = application.device;
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer | gfx::ClearStencil, 0, 1.0f, 0);
        device->beginScene();
        GameStateManager::getInstance().render();
        device->endScene();
        return readApplicationBackBuffer();
    }
    static int channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
};

// The first load screen's camera system has already loaded "hardcoded/logo" at its own size
// (256 x 128) for the title overlay; the texture cache keeps that texture for the title screen's
// sized request, so the title draws it at that size from the top-left corner.
TEST_F(TitleScreens, TheTitleLogoFadesIn) {
    GameStateManager::getInstance().changeState(GameStateManager::Title);
    steps(90);  // half way: alpha 0.5
    std::vector<uint32_t> half = frame();
    const uint32_t bandHalf = half[64 * 320 + 128];
    EXPECT_NEAR(channel(bandHalf, 16), 115, 8);  // 0.9 * 255 * 0.5
    EXPECT_NEAR(channel(bandHalf, 0), 128, 8);
    EXPECT_LT(channel(half[20 * 320 + 20], 16), 8);  // the dark ground of the logo
    steps(120);
    std::vector<uint32_t> full = frame();
    const uint32_t bandFull = full[64 * 320 + 128];
    EXPECT_NEAR(channel(bandFull, 16), 230, 8);
    EXPECT_NEAR(channel(bandFull, 0), 255, 8);
    // The band reaches 15 % in from each side of the logo.
    EXPECT_NEAR(channel(full[64 * 320 + 45], 16), 230, 8);
    EXPECT_LT(channel(full[64 * 320 + 30], 16), 10);
}

TEST_F(TitleScreens, TheSplashStartsInvisible) {
    GameStateManager::getInstance().changeState(GameStateManager::Splash);
    std::vector<uint32_t> first = frame();
    EXPECT_LT(channel(first[120 * 320 + 160], 16), 3);
    steps(120);  // a third of the way
    std::vector<uint32_t> later = frame();
    EXPECT_NEAR(channel(later[120 * 320 + 160], 16), 85, 8);
}

}  // namespace
