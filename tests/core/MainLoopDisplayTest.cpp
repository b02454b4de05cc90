#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/World.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Device.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "support/GameWindow.h"

namespace window = platform::window;

namespace {

// The game window and device as "Start" makes them, with a tick count the test moves.
class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clock::setTickSource([this] { return now; });
        ASSERT_TRUE(openGameWindow());
        ASSERT_TRUE(application.gameRunning);
        drainMessages();
    }
    void TearDown() override {
        application.releaseGraphics();
        platform::clock::setTickSource({});
    }
    // Passes that only handle window messages do no game work.
    void drainMessages() {
        while (application.runPass(clock) == -1 && application.gameRunning) {}
    }
    int pass() {
        int steps;
        while ((steps = application.runPass(clock)) == -1 && application.gameRunning) {}
        return steps;
    }

    uint32_t now = 1000;
    StepClock clock{1000};
};

TEST_F(MainLoop, StartEntersTheLoadingStateAndTheFirstStepTheWorld) {
    EXPECT_EQ(GameStateManager::getInstance().currentId(), GameStateManager::FirstLoad);
    now += 5;
    EXPECT_EQ(pass(), 0);  // rendered, no step yet: the loading screen shows at least once
    EXPECT_EQ(GameStateManager::getInstance().currentId(), GameStateManager::FirstLoad);
    now += 17;
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(GameStateManager::getInstance().currentState(), World::getInstance());
}

TEST_F(MainLoop, NoTimePassesWhileTheDeviceIsLostAndTheCapHoldsAfterwards) {
    now += 100;
    EXPECT_EQ(pass(), 6);
    application.device->simulateDeviceLoss(false);
    for (int i = 0; i < 5; ++i) {
        now += 1000;
        EXPECT_EQ(application.runPass(clock), -1);
    }
    // The device can be reset now: the next pass resets it and sees the whole lost time.
    application.device->simulateDeviceLoss(true);
    now += 10;
    EXPECT_EQ(application.runPass(clock), 50);
    EXPECT_TRUE(application.gameRunning);
    EXPECT_EQ(application.device->testCooperativeLevel(), platform::gfx::Ok);
    unsigned cull = 0;
    application.device->getRenderState(platform::gfx::RsCullMode, &cull);
    EXPECT_EQ(cull, static_cast<unsigned>(platform::gfx::CullClockwise));  // states set again
    now += 17;
    EXPECT_EQ(pass(), 1);
}

TEST_F(MainLoop, EscapeInTheGameWindowEndsTheLoop) {
    window::simulateKey(platform::window::key::Escape, true);
    for (int i = 0; i < 100 && application.gameRunning; ++i) application.runPass(clock);
    EXPECT_FALSE(application.gameRunning);
    EXPECT_FALSE(window::isWindow(application.gameWindow));
}

TEST_F(MainLoop, TheGameWindowHasTheChosenSize) {
    const window::Rect rect = window::getWindowRect(application.gameWindow);
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);
}

// A size the display cannot open: the box gives the reason, and the game does not start.
TEST(GameWindowStart, ASizeTheDisplayCannotOpenIsReportedWithTheReason) {
    std::vector<std::string> boxes;
    window::setMessageBoxHook([&boxes](const std::string& text, const std::string& caption) {
        boxes.push_back(caption + ": " + text);
    });
    EXPECT_FALSE(openGameWindow(100000, 100000));
    window::setMessageBoxHook(nullptr);
    EXPECT_FALSE(application.gameRunning);
    EXPECT_EQ(application.exitStatus, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "InitD3D(): The game window (100000 x 100000) could not be opened: Window is too large.");
}

}  // namespace
