// The mouse as a player moves it over the focused game window: real pointer motion from the X
// server (xdotool), the cursor position the window stand-in answers, and the movement that each
// fixed step of input measures before it puts the pointer back at the window's centre.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/Application.h"
#include "core/input/InputManager.h"
#include "platform/window/Window.h"
#include "support/GameProcess.h"
#include "support/GameWindow.h"
#include "support/XWindows.h"

namespace window = platform::window;

namespace {

bool samePoint(const window::Point& a, const window::Point& b) { return a.x == b.x && a.y == b.y; }

std::string text(const window::Point& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// The game window at 800 x 600 in the screen's corner with the keyboard focus, as the player's
// window manager gives it, and the pointer put at its centre by the first steps.
class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGameWindow(800, 600));
        const std::string id = commandOutput("xdotool search --pid " + std::to_string(getpid()) +
                                             " --name '^Duskwend$' 2>/dev/null | tail -n 1");
        ASSERT_FALSE(id.empty());
        focusWindow(id);
        // The focus reaches the game through its window messages, a moment after the server gave it
        // (long on a loaded machine).
        const auto focusEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (window::getFocus() != application.gameWindow && std::chrono::steady_clock::now() < focusEnd) {
            deliverMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(window::getFocus(), application.gameWindow);
        const window::Rect rect = window::getWindowRect(application.gameWindow);
        centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        step();
        step();
        ASSERT_TRUE(cursorComesTo(centre));
        step();
    }
    void TearDown() override { application.releaseGraphics(); }

    void deliverMessages() {
        window::Message message;
        while (window::peekMessage(message)) {
            window::translateMessage(message);
            window::dispatchMessage(message);
        }
    }
    // A pass of the main loop that runs one fixed step.
    void step() {
        deliverMessages();
        InputManager::getInstance()->update(1 / 60.0f);
    }
    // Delivers the messages until the stand-in answers this cursor position; false when it never
    // does.
    bool cursorComesTo(const window::Point& point) {
        window::Point at;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            deliverMessages();
            if (window::getCursorPos(at) && samePoint(at, point)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the cursor reads " << text(at) << ", not " << text(point);
        return false;
    }

    window::Point centre;
};

// Each move reaches exactly one step, however the pointer moved: a small one, along one axis,
// a large one, and one that leaves the window in a single step as a fast flick can. A pointer
// that rests where the last step put it is not put there again.
TEST_F(Mouse, EachMoveIsMeasuredOnceAndARestingPointerIsLeftAlone) {
    InputManager* input = InputManager::getInstance();
    const struct {
        int dx, dy;
    } moves[] = {{37, -21}, {-120, 0}, {0, 45}, {-250, 190}, {3, 1}, {1100, 500}, {-60, -80}};
    for (const auto& move : moves) {
        SCOPED_TRACE("move by " + text({move.dx, move.dy}));
        const unsigned long warps = window::cursorWarps();
        for (int i = 0; i < 5; ++i) {
            step();
            EXPECT_EQ(input->mouseDeltaX, 0);
            EXPECT_EQ(input->mouseDeltaY, 0);
        }
        EXPECT_EQ(window::cursorWarps(), warps) << "the pointer rests at the centre: nothing to put back";

        movePointerBy(move.dx, move.dy);
        ASSERT_TRUE(cursorComesTo({centre.x + move.dx, centre.y + move.dy}));
        step();
        EXPECT_EQ(input->mouseDeltaX, move.dx);
        EXPECT_EQ(input->mouseDeltaY, move.dy);
        EXPECT_EQ(window::cursorWarps(), warps + 1) << "put back once";
        // A second step in the same pass (the main loop catching up) sees the pointer at the
        // centre already, before any message says so.
        input->update(1 / 60.0f);
        EXPECT_EQ(input->mouseDeltaX, 0);
        EXPECT_EQ(input->mouseDeltaY, 0);
        EXPECT_EQ(window::cursorWarps(), warps + 1);
        EXPECT_TRUE(cursorComesTo(centre));
        step();
        EXPECT_EQ(input->mouseDeltaX, 0) << "measured once";
        EXPECT_EQ(input->mouseDeltaY, 0) << "measured once";
    }
}

}  // namespace
