// Opening the display when the X server drops connections that come at a bad moment, as one
// that resets when its last client leaves does: the start waits and tries again, and where the
// display never answers it says so, naming the DISPLAY and what SDL and Xlib found.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/window/Window.h"
#include "support/DroppingXDisplay.h"
#include "support/GameProcess.h"

namespace window = platform::window;

namespace {

window::LResult plainProcedure(window::Handle w, unsigned message, window::WParam wp, window::LParam lp) {
    return window::defWindowProc(w, message, wp, lp);
}

// Opens a hidden window as the game's start does; says on standard error why it could not.
// Ends with 0 when the window opened and 1 when it did not.
int openWindow() {
    window::registerClass(window::WindowClass{"DisplayOpening", plainProcedure, 0});
    window::Handle opened = window::createWindow(0, "DisplayOpening", "display opening", window::StylePopup,
                                                 0, 0, 64, 64, nullptr, 0);
    if (!opened) {
        std::fprintf(stderr, "[window] %s\n", window::getLastErrorText().c_str());
        return 1;
    }
    const bool sized = window::desktopWidth() > 0 && window::desktopHeight() > 0;
    window::destroyWindow(opened);
    return sized ? 0 : 2;
}

// The window opened through the display, with its standard error.
struct Opening {
    int status;
    std::string errors;
};

// `driverSetting` is how SDL_VIDEODRIVER is left: "SDL_VIDEODRIVER" unsets it, "SDL_VIDEODRIVER="
// leaves it empty (which asks for no driver either).
Opening openOn(const std::string& displayName, const std::string& driverSetting = "SDL_VIDEODRIVER") {
    GameProcess child(openWindow, GameOptions{{"DISPLAY=" + displayName, driverSetting, "WAYLAND_DISPLAY"}, true, {}});
    const int status = child.waitForExit(60);
    return Opening{status, child.errors()};
}

TEST(DisplayOpening, AServerThatDropsTheFirstConnectionsIsTriedAgain) {
    for (const int dropped : {1, 3}) {
        DroppingXDisplay display(dropped);
        ASSERT_FALSE(display.name().empty()) << "no free display number for the dropping display";
        const Opening opening = openOn(display.name());
        EXPECT_EQ(opening.status, 0) << dropped << " dropped: " << opening.errors;
        EXPECT_GT(display.connections(), dropped) << opening.errors;
        // The late answer is reported, so a slow display shows in a test run's output.
        EXPECT_NE(opening.errors.find("answered on try"), std::string::npos) << opening.errors;
    }
}

TEST(DisplayOpening, ADisplayThatNeverAnswersIsTriedSeveralTimesAndTheReasonIsGiven) {
    for (const char* driverSetting : {"SDL_VIDEODRIVER", "SDL_VIDEODRIVER="}) {
        DroppingXDisplay display(-1);
        ASSERT_FALSE(display.name().empty()) << "no free display number for the dropping display";
        const Opening opening = openOn(display.name(), driverSetting);
        EXPECT_EQ(opening.status, 1) << driverSetting << ": " << opening.errors;
        EXPECT_GE(display.connections(), 5) << driverSetting << ": " << opening.errors;
        const std::string told =
            "there is no display: no X display could be opened (DISPLAY is \"" + display.name() + "\")";
        EXPECT_NE(opening.errors.find(told), std::string::npos) << driverSetting << ": " << opening.errors;
        EXPECT_NE(opening.errors.find("SDL: x11 not available"), std::string::npos)
            << driverSetting << ": " << opening.errors;
        EXPECT_NE(opening.errors.find("Xlib: XOpenDisplay failed"), std::string::npos)
            << driverSetting << ": " << opening.errors;
    }
}

// An empty DISPLAY names no display: the start says so at once, with nothing tried again.
TEST(DisplayOpening, AnEmptyDisplayNameIsNotWaitedFor) {
    const Opening opening = openOn("");
    EXPECT_EQ(opening.status, 1) << opening.errors;
    EXPECT_NE(opening.errors.find("[window] there is no display: no X display could be opened (DISPLAY is \"\")\n"),
              std::string::npos)
        << opening.errors;
    EXPECT_EQ(opening.errors.find("tries"), std::string::npos) << opening.errors;
}

}  // namespace
