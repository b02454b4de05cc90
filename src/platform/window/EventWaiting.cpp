// Waiting for input without SDL's wake-up events. While SDL_WaitEventTimeout waits with a window
// open, every event it takes in makes it send a wake-up event to its newest window, through a
// second X connection of its own. The server may serve that connection after the first one; a
// window that the event's handling destroyed at once (a drop-down list's popup, a dialog) is
// then gone when the wake-up comes, and the X error ends the program. Nothing here needs waking
// from another thread, so the wait watches the X connection itself, as Xlib's own event loops
// do, and SDL only ever polls.
#include <poll.h>

#include <SDL_syswm.h>

#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace internal {
namespace {

// The X connection that the windows are on, or null where they are not on X (or there is no
// window yet, when SDL's own wait sends nothing).
Display* xDisplay() {
    for (WindowObject* window : windows()) {
        SDL_Window* shown = window->sdlWindow ? window->sdlWindow : window->listWindow;
        if (!shown) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(shown, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
        return info.info.x11.display;
    }
    return nullptr;
}

}  // namespace

bool waitForEvents(int timeoutMs) {
    // What has come already is not waited for: events in SDL's own queue, and events that Xlib
    // has read into its queue (with the reply to a round trip made since SDL last looked), of
    // which the socket says nothing any more.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    Display* display = xDisplay();
    if (!display) return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
    // Xlib's queue, after what the program has still to send has gone out.
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return true;
    // What comes next arrives on the socket. A termination request ends the wait early (poll is
    // never restarted after a signal).
    pollfd input{ConnectionNumber(display), POLLIN, 0};
    return poll(&input, 1, timeoutMs) > 0;
}

}  // namespace internal

bool waitForInput(int timeoutMs) {
    if (!internal::queue().empty()) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return internal::waitForEvents(timeoutMs);
}

}  // namespace platform::window
