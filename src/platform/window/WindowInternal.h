#pragma once
// What the window stand-in keeps about each window; shared by its own files only.
#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/window/Window.h"

namespace platform::window {

enum class ControlKind { TopLevel, Static, ComboBox, Button };

struct WindowObject {
    ControlKind kind = ControlKind::TopLevel;
    std::string className;
    std::string text;
    unsigned style = 0;
    unsigned exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;  // client area; children relative to the parent
    int controlId = 0;
    WindowObject* parent = nullptr;
    std::vector<WindowObject*> children;
    WindowProc procedure = nullptr;

    SDL_Window* sdlWindow = nullptr;  // top-level windows only
    SDL_Renderer* painter = nullptr;  // top-level windows that hold controls
    WindowObject* focusedControl = nullptr;
    bool needsPaint = true;

    // Drop-down lists.
    std::vector<std::string> items;
    int selection = -1;
    bool droppedDown = false;
    int hotItem = -1;

    // Buttons.
    bool pressed = false;
};

namespace internal {

bool ensureVideo();
WindowObject* fromSdlId(Uint32 windowId);
// Every live window and control, in creation order.
const std::vector<WindowObject*>& windows();
WindowObject* topLevelOf(WindowObject* window);
void postMessage(WindowObject* window, unsigned message, WParam wParam, LParam lParam);
std::deque<Message>& queue();
// Reads waiting SDL events into the message queue; waits up to timeoutMs when it is empty.
void pumpEvents(int timeoutMs);

// Keyboard state as the game sees it, kept from the events the queue has taken in.
void setKeyState(int virtualKey, bool down);
bool keyState(int virtualKey);
int virtualKeyFromScancode(SDL_Scancode scancode);
SDL_Scancode scancodeFromVirtualKey(int virtualKey);

// Painting of windows that hold controls.
void paintControls(WindowObject* topLevel);
void releasePainter(WindowObject* topLevel);

bool isTabStop(const WindowObject* control);
WindowObject* controlAt(WindowObject* topLevel, int x, int y);
// The rectangle a dropped-down list covers, in the parent's client coordinates.
SDL_Rect droppedListRect(const WindowObject* combo);
int droppedItemHeight();

}  // namespace internal
}  // namespace platform::window
