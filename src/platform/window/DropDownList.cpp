// The open list of a drop-down control: a borderless popup window of its own, placed under the
// control or, where the screen ends first, above it, as a system drop-down does, so that it
// shows whole beyond the edges of its dialog. Where it fits on neither side it takes the larger
// one and scrolls.
#include <algorithm>

#include "platform/window/WindowInternal.h"

namespace platform::window::internal {
namespace {

constexpr int itemHeight = 18;
constexpr int controlHeight = 22;

SDL_Rect screenOf(SDL_Window* window) {
    SDL_Rect bounds{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0 || bounds.h <= 0)
        SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
    return bounds;
}

// The list's rectangle in its dialog's client coordinates.
SDL_Rect placeList(const WindowObject* combo) {
    const int wholeHeight = static_cast<int>(combo->items.size()) * itemHeight + 2;
    SDL_Rect list{combo->x, combo->y + controlHeight, combo->width, wholeHeight};
    const WindowObject* top = topLevelOf(const_cast<WindowObject*>(combo));
    if (!top->sdlWindow) return list;
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(top->sdlWindow, &windowX, &windowY);
    const SDL_Rect screen = screenOf(top->sdlWindow);
    if (screen.h <= 0) return list;
    const int roomBelow = screen.y + screen.h - (windowY + combo->y + controlHeight);
    const int roomAbove = windowY + combo->y - screen.y;
    if (wholeHeight <= roomBelow) return list;
    if (wholeHeight <= roomAbove) {
        list.y = combo->y - wholeHeight;
        return list;
    }
    // Whole items only, on the side with more room.
    const int room = std::max(roomBelow, roomAbove);
    list.h = std::max(1, (room - 2) / itemHeight) * itemHeight + 2;
    if (roomAbove > roomBelow) list.y = combo->y - list.h;
    return list;
}

}  // namespace

int droppedItemHeight() { return itemHeight; }

SDL_Rect droppedListRect(const WindowObject* combo) {
    return combo->droppedDown ? combo->listRect : placeList(combo);
}

int visibleItemCount(const WindowObject* combo) {
    return std::max(0, (droppedListRect(combo).h - 2) / itemHeight);
}

int droppedItemAt(const WindowObject* combo, int x, int y) {
    const SDL_Rect list = droppedListRect(combo);
    if (x < list.x || x >= list.x + list.w || y < list.y + 1 || y >= list.y + list.h - 1) return -1;
    const int item = combo->firstVisibleItem + (y - list.y - 1) / itemHeight;
    return item < static_cast<int>(combo->items.size()) ? item : -1;
}

void scrollToItem(WindowObject* combo, int item) {
    const int shown = std::max(1, visibleItemCount(combo));
    const int count = static_cast<int>(combo->items.size());
    if (item < 0) item = 0;
    if (item < combo->firstVisibleItem) combo->firstVisibleItem = item;
    else if (item >= combo->firstVisibleItem + shown) combo->firstVisibleItem = item - shown + 1;
    combo->firstVisibleItem = std::clamp(combo->firstVisibleItem, 0, std::max(0, count - shown));
}

void dropDown(WindowObject* combo) {
    if (combo->droppedDown) return;
    combo->listRect = placeList(combo);
    combo->droppedDown = true;
    combo->hotItem = combo->selection;
    combo->firstVisibleItem = 0;
    scrollToItem(combo, combo->selection);
    WindowObject* top = topLevelOf(combo);
    if (top->sdlWindow) {
        int windowX = 0, windowY = 0;
        SDL_GetWindowPosition(top->sdlWindow, &windowX, &windowY);
        combo->listWindow = SDL_CreateWindow(
            "Drop-down list", windowX + combo->listRect.x, windowY + combo->listRect.y, combo->listRect.w, combo->listRect.h,
            SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP);
        if (combo->listWindow) {
            combo->listPainter = SDL_CreateRenderer(combo->listWindow, -1, SDL_RENDERER_SOFTWARE);
            // The keyboard stays with the dialog, whose keys move through the open list.
            SDL_SetWindowInputFocus(top->sdlWindow);
        }
    }
    top->needsPaint = true;
}

void closeUp(WindowObject* combo) {
    if (combo->listPainter) SDL_DestroyRenderer(combo->listPainter);
    if (combo->listWindow) {
        WindowObject* top = topLevelOf(combo);
        // A popup that took the keyboard anyway gives it back to its dialog, before it goes, so
        // that no key in between finds the keyboard nowhere.
        SDL_Window* keyboard = SDL_GetKeyboardFocus();
        const bool ours = !keyboard || keyboard == combo->listWindow || keyboard == top->sdlWindow;
        if (ours && top->sdlWindow) SDL_SetWindowInputFocus(top->sdlWindow);
        SDL_DestroyWindow(combo->listWindow);
    }
    combo->listPainter = nullptr;
    combo->listWindow = nullptr;
    if (!combo->droppedDown) return;
    combo->droppedDown = false;
    topLevelOf(combo)->needsPaint = true;
}

WindowObject* comboOfListWindow(Uint32 windowId) {
    for (WindowObject* window : windows())
        if (window->listWindow && SDL_GetWindowID(window->listWindow) == windowId) return window;
    return nullptr;
}

}  // namespace platform::window::internal
