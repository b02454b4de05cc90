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

namespace platform::window::internal {
namespace {

// The socket of the X connection that the windows are on, or -1 where they are not on X (or
// there is no window yet, when SDL's own wait sends nothing).
int xConnection() {
    for (WindowObject* window : windows()) {
        SDL_Window* shown = window->sdlWindow ? window->sdlWindow : window->listWindow;
        if (!shown) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(shown, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
        return ConnectionNumber(info.info.x11.display);
    }
    return -1;
}

}  // namespace

void waitForEvents(int timeoutMs) {
    const int connection = xConnection();
    if (connection < 0) {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        return;
    }
    // SDL has just read everything that had come, so what comes next arrives on the socket. A
    // termination request ends the wait early (poll is never restarted after a signal).
    pollfd input{connection, POLLIN, 0};
    poll(&input, 1, timeoutMs);
}

}  // namespace platform::window::internal
