// Synthetic input: events pushed into SDL's queue, taken in exactly as the user's own.
#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace {

// Gives synthetic events the window id that real input would carry. With no focus and no SDL
// window it is 0, which matches no window.
Uint32 focusedWindowId() {
    if (SDL_Window* focused = SDL_GetKeyboardFocus()) return SDL_GetWindowID(focused);
    // Without a focus (no window manager under a bare X server) the newest window takes input.
    Uint32 newest = 0;
    // The list is in order of creation and controls have no SDL window, so the last match is the
    // newest top-level window.
    for (WindowObject* window : internal::windows())
        if (window->sdlWindow) newest = SDL_GetWindowID(window->sdlWindow);
    return newest;
}

}  // namespace

// Queues a key event that translate later handles like a real one, so neither key state nor
// message changes until events are pumped. A press needs its own release call, or the key stays
// down.
void simulateKey(int virtualKey, bool down) {
    if (!internal::ensureVideo()) return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = focusedWindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A neutral modifier becomes its left key: Shift is sent as left Shift, and translate then
    // sets both LShift and Shift.
    event.key.keysym.scancode = internal::scancodeFromVirtualKey(virtualKey);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    SDL_PushEvent(&event);
}

void simulateText(const std::string& utf8) {
    if (!internal::ensureVideo()) return;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = focusedWindowId();
    // Text longer than the event's fixed array is cut to fit, terminator included.
    SDL_strlcpy(event.text.text, utf8.c_str(), sizeof(event.text.text));
    SDL_PushEvent(&event);
}

// The button is SDL's number for it; translate acts only on the left and right ones.
void simulateMouseButton(int button, bool down) {
    if (!internal::ensureVideo()) return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = focusedWindowId();
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The click lands where SDL's mouse state has the pointer, as the caller gives no point.
    SDL_GetMouseState(&event.button.x, &event.button.y);
    SDL_PushEvent(&event);
}

void simulateMouseWheel(int notches) {
    if (!internal::ensureVideo()) return;
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = focusedWindowId();
    // Notches are counted as SDL counts them; translate multiplies them by WheelDelta.
    event.wheel.y = notches;
    SDL_PushEvent(&event);
}

// Moves the real pointer in desktop coordinates instead of queueing an event; the motion event
// follows from the move itself.
void simulateMouseMotion(int screenX, int screenY) {
    if (!internal::ensureVideo()) return;
    SDL_WarpMouseGlobal(screenX, screenY);
}

}  // namespace platform::window
