// Where the cursor is, and putting it somewhere. While the pointer is over one of the program's
// windows its position is known from those windows' own motion events, so reading it, and putting
// it where it already is, cost no round trip to the display server; over other windows the
// server is asked.
#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace {

// The pointer's screen position from the latest motion event or warp.
Point knownPointer;
bool pointerKnown = false;
// A warp made since the events were last read: the pointer is where it was put, wherever that is.
bool warpUnread = false;
unsigned long warpCount = 0;

// The position known from events, while SDL (following the enter and leave events) has the
// pointer over one of the program's windows, or from a warp whose events are still unread.
bool pointerFromEvents(Point& point) {
    if (!pointerKnown || !(warpUnread || SDL_GetMouseFocus())) return false;
    point = knownPointer;
    return true;
}

}  // namespace

namespace internal {

void notePointerMotion(Uint32 windowId, int x, int y) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    knownPointer = {left + x, top + y};
    pointerKnown = true;
}

void pointerEventsRead() { warpUnread = false; }

}  // namespace internal

bool getCursorPos(Point& point) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (!pointerFromEvents(point)) SDL_GetGlobalMouseState(&point.x, &point.y);
    return true;
}

bool setCursorPos(int x, int y) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    Point at;
    if (pointerFromEvents(at) && at.x == x && at.y == y) return true;
    if (SDL_WarpMouseGlobal(x, y) != 0) return false;
    ++warpCount;
    // SDL returns once the server has made the warp, so the motion events from before it and the
    // warp's own are all read at the next pump, in order; until then the pointer is where it was
    // put.
    knownPointer = {x, y};
    pointerKnown = true;
    warpUnread = true;
    return true;
}

unsigned long cursorWarps() { return warpCount; }

}  // namespace platform::window
