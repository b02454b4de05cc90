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

    // Drop-down lists. An open list is a borderless popup window of its own, so it shows whole
    // beyond the edges of its dialog; its rectangle is kept in the dialog's client coordinates.
    std::vector<std::string> items;
    int selection = -1;
    bool droppedDown = false;
    int hotItem = -1;
    int firstVisibleItem = 0;
    SDL_Rect listRect{0, 0, 0, 0};
    SDL_Window* listWindow = nullptr;
    SDL_Renderer* listPainter = nullptr;

    // Buttons.
    bool pressed = false;
};

namespace internal {

// Starts the video system once, on a display that shows windows; an X display that does not
// answer at once is given some seconds and several tries (DisplayOpening.cpp). False when
// there is none, for good: noDisplayReason() then says why, with the DISPLAY and what SDL and
// Xlib reported ("" while it has not failed).
bool ensureVideo();
std::string& noDisplayReason();
WindowObject* fromSdlId(Uint32 windowId);
// Every live window and control, in creation order.
const std::vector<WindowObject*>& windows();
WindowObject* topLevelOf(WindowObject* window);
void postMessage(WindowObject* window, unsigned message, WParam wParam, LParam lParam);
std::deque<Message>& queue();
// Reads waiting SDL events into the message queue; waits up to timeoutMs when it is empty.
void pumpEvents(int timeoutMs);
// Keeps the pointer's screen position from a motion event of one of the program's windows.
void notePointerMotion(Uint32 windowId, int x, int y);
// The events waiting have been read: they, not the latest warp, say where the pointer is.
void pointerEventsRead();
// Waits up to timeoutMs for input to come, right after SDL has taken in all that had come, and
// not at all while some that came already waits in SDL's or Xlib's queue; what came is then
// SDL's to take in (EventWaiting.cpp). True when input is waiting.
bool waitForEvents(int timeoutMs);

// Keyboard state as the game sees it, kept from the events the queue has taken in.
void setKeyState(int virtualKey, bool down);
bool keyState(int virtualKey);
int virtualKeyFromScancode(SDL_Scancode scancode);
SDL_Scancode scancodeFromVirtualKey(int virtualKey);

// Painting of windows that hold controls.
void paintControls(WindowObject* topLevel);
// Whether the dialogs' font could be read, and how wide a Latin-1 text is drawn in it (0 for
// none).
bool dialogFontAvailable();
int textWidth(const std::string& latin1);
void releasePainter(WindowObject* topLevel);

bool isTabStop(const WindowObject* control);
WindowObject* controlAt(WindowObject* topLevel, int x, int y);
// The rectangle a dropped-down list covers, in the parent's client coordinates: below the
// control, or above it where the screen ends first.
SDL_Rect droppedListRect(const WindowObject* combo);
int droppedItemHeight();
// How many items an open list shows at once, and the item under a point of the dialog (-1 for
// none).
int visibleItemCount(const WindowObject* combo);
int droppedItemAt(const WindowObject* combo, int x, int y);
// Opening and closing a list, with its popup window.
void dropDown(WindowObject* combo);
void closeUp(WindowObject* combo);
// Scrolls an open list so that the item shows.
void scrollToItem(WindowObject* combo, int item);
// The list whose popup window has this id, or null.
WindowObject* comboOfListWindow(Uint32 windowId);
void paintList(WindowObject* combo);

// Every top-level window gets MsgClose, as when the player closes them all.
void closeEveryWindow();
void installTerminationHandlers();
// True once for a termination request that has not closed the windows yet.
bool takeTerminationRequest();

}  // namespace internal
}  // namespace platform::window
