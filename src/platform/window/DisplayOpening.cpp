// Starting SDL's video system on the player's display. An X server can fail a connection that
// comes at a bad moment: one that resets when its last client leaves drops the connections that
// arrive meanwhile, and a busy or starting one may not answer yet. So a start that finds no
// display tries again for some seconds, as the programs of a desktop wait for their server, and
// when it gives up it says what SDL and Xlib made of the display.
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/window/WindowInternal.h"

namespace platform::window::internal {
namespace {

// How long a start waits for a display that does not answer, and how many tries it makes at
// least, so that a slow machine gets its tries too.
constexpr std::chrono::milliseconds patience(5000);
constexpr int leastTries = 5;
constexpr std::chrono::milliseconds firstPause(100);
constexpr std::chrono::milliseconds longestPause(1000);

bool showsNothing(const char* driver) {
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

std::string quotedDisplay() {
    const char* display = SDL_getenv("DISPLAY");
    return display ? "\"" + std::string(display) + "\"" : "not set";
}

// One start of the video system. True when it shows windows somewhere; without a display SDL
// falls back to drivers that show nothing, and a window there would wait for input that never
// comes, so those serve only where they are asked for by name.
bool startVideo(const char* asked, std::string& sdlReason) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        sdlReason = *SDL_GetError() ? SDL_GetError() : "the video system did not start";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (showsNothing(driver) && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        sdlReason = std::string("only the \"") + driver + "\" driver, which shows nothing, started";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

// What Xlib says when it opens the display itself. Xlib keeps no text of its own for a failure,
// only the system error its connection ended with. It is looked up at run time, as SDL does, so
// that the game needs no X library where it shows on another kind of display.
std::string xlibReason() {
    static void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib) return "Xlib (libX11.so.6) cannot be loaded";
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    if (!openDisplay || !closeDisplay) return "Xlib lacks XOpenDisplay";
    errno = 0;
    void* display = openDisplay(nullptr);
    const int error = errno;
    if (display) {
        closeDisplay(display);
        return "XOpenDisplay opened it afterwards";
    }
    return std::string("XOpenDisplay failed") + (error ? " (" + std::string(std::strerror(error)) + ")" : "");
}

}  // namespace

// Why there is no display, once that is known.
std::string& noDisplayReason() {
    static auto* reason = new std::string;
    return *reason;
}

bool ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (!noDisplayReason().empty()) return false;
    // Termination requests are handled here rather than by SDL, so that they also end waits
    // that read no events, this one among them.
    installTerminationHandlers();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && !*asked) asked = nullptr;
    std::string sdlReason;
    if (startVideo(asked, sdlReason)) return true;

    // Only an X display that is named is waited for: without DISPLAY there is nothing to wait
    // for, and a driver asked for by another name is not X's.
    const char* named = SDL_getenv("DISPLAY");
    const bool waitForX = named && *named && (!asked || SDL_strcasecmp(asked, "x11") == 0);
    if (!waitForX) {
        noDisplayReason() = asked ? sdlReason
                                  : "no X display could be opened (DISPLAY is " + quotedDisplay() + ")";
        std::fprintf(stderr, "No display: %s.\n", noDisplayReason().c_str());
        return false;
    }

    const TerminationEndsProcess endsAtOnce;
    const auto start = std::chrono::steady_clock::now();
    std::string xReason = xlibReason();
    int tries = 1;
    auto pause = firstPause;
    // The later tries ask for X by name, so that SDL's error is its X driver's own.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    bool started = false;
    while (tries < leastTries || std::chrono::steady_clock::now() - start < patience) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, longestPause);
        ++tries;
        if ((started = startVideo("x11", sdlReason))) break;
        xReason = xlibReason();
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (started) {
        std::fprintf(stderr, "The X display %s answered on try %d, after %.1f s (before: SDL: %s; Xlib: %s).\n",
                     quotedDisplay().c_str(), tries, seconds, sdlReason.c_str(), xReason.c_str());
        return true;
    }
    char waited[64];
    std::snprintf(waited, sizeof waited, "%d tries in %.1f s", tries, seconds);
    noDisplayReason() = "no X display could be opened (DISPLAY is " + quotedDisplay() + "): SDL: " + sdlReason +
                        "; Xlib: " + xReason + "; " + waited;
    std::fprintf(stderr, "No display: %s.\n", noDisplayReason().c_str());
    return false;
}

}  // namespace platform::window::internal
