// The message loops' wait for input (the launcher's, a message box's) when input has come
// already but has not been taken in yet: it is not waited for. An event that the X library has
// read into its own queue (with the reply to a round trip the program made meanwhile, here the
// pointer warp the game makes at every step) is no longer announced by the connection's socket;
// an event already in SDL's queue never was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "support/XWindows.h"

namespace window = platform::window;

namespace {

window::LResult plainProcedure(window::Handle w, unsigned message, window::WParam wp, window::LParam lp) {
    return window::defWindowProc(w, message, wp, lp);
}

// Takes every message waiting, dispatching none; true when one of them was `wanted` for `to`.
bool takeMessages(window::Handle to, unsigned wanted) {
    bool found = false;
    window::Message message;
    while (window::peekMessage(message))
        if (message.window == to && message.message == wanted) found = true;
    return found;
}

TEST(EventPump, InputThatHasComeAlreadyIsNotWaitedFor) {
    window::registerClass(window::WindowClass{"EventPump", plainProcedure, 0});
    window::Handle opened = window::createWindow(0, "EventPump", "event pump", window::StylePopup | window::StyleVisible,
                                                 0, 0, 64, 64, nullptr, 0);
    ASSERT_NE(opened, nullptr);
    std::string id;
    for (int i = 0; i < 600 && (id = findWindow("event pump")).empty(); ++i) {
        takeMessages(opened, 0);
        usleep(100000);
    }
    ASSERT_FALSE(id.empty()) << "the window did not show";

    const struct {
        const char* what;
        std::function<void()> send;
        unsigned message;
    } cases[] = {
        {"a close request read into the X library's queue",
         [&] {
             ASSERT_TRUE(askWindowToClose(id));
             window::Point at;
             ASSERT_TRUE(window::getCursorPos(at));
             ASSERT_TRUE(window::setCursorPos(at.x + 1, at.y));
         },
         window::MsgClose},
        {"a key in SDL's queue", [] { window::simulateKey('K', true); }, window::MsgKeyDown},
    };
    for (const auto& c : cases) {
        takeMessages(opened, 0);
        c.send();
        // Were it waited for, the wait would end only with its time, without input.
        EXPECT_TRUE(window::waitForInput(20000)) << c.what;
        EXPECT_TRUE(takeMessages(opened, c.message)) << c.what;
    }
    window::simulateKey('K', false);
    takeMessages(opened, 0);
    window::destroyWindow(opened);
}

}  // namespace
