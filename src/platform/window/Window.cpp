/*
 * Keeps the windows and their controls, the message queue and the registered classes, and carries
 * window calls out through SDL. createWindow adds each object to one list and destroyWindow takes
 * it out and frees it; a handle is valid while it is in that list, which is what isWindow checks.
 * Only top-level windows have an SDL window and a procedure, so controls rely on their top-level
 * window for focus, painting and messages. pumpEvents fills the queue, getMessage or peekMessage
 * takes from its front, and dispatchMessage calls the procedure. Quitting is a separate flag, seen
 * once the queue is empty.
 */
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/window/KeyCodes.h"
#include "platform/window/SdlWindowAccess.h"
#include "platform/window/WindowInternal.h"

namespace platform::window {
namespace {

std::map<std::string, WindowClass>& classes() {
    // Never destroyed: the application's own destruction at exit still unregisters classes.
    static auto* registered = new std::map<std::string, WindowClass>;
    return *registered;
}

// Holds top-level windows and controls together, in order of creation. The objects are owned
// through this list: destroyWindow removes and deletes them.
std::vector<WindowObject*>& allWindows() {
    static auto* windows = new std::vector<WindowObject*>;
    return *windows;
}

// Once set it stays set, so every later read of an empty queue reports the quit again.
bool& quitPosted() {
    static bool posted = false;
    return posted;
}

// Shown while the count is 0 or more, as the show and hide calls count it.
int cursorCount = 0;

std::string& lastErrorText() {
    static auto* text = new std::string;
    return *text;
}

// The names are compared exactly, in lower case. Any other name counts as a top-level class, which
// createWindow then looks up among the registered ones.
ControlKind controlKindOf(const std::string& className) {
    if (className == "static") return ControlKind::Static;
    if (className == "combobox") return ControlKind::ComboBox;
    if (className == "button") return ControlKind::Button;
    return ControlKind::TopLevel;
}

void removeFromList(WindowObject* window) {
    auto& windows = allWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

}  // namespace

namespace internal {

// This is the live list, not a copy: a caller that may create or destroy windows while looping has
// to copy it first.
const std::vector<WindowObject*>& windows() { return allWindows(); }

// Only posts messages, so the list does not change under the loop. Each window's procedure decides
// what closing means when the message is dispatched.
void closeEveryWindow() {
    for (WindowObject* window : windows())
        if (window->kind == ControlKind::TopLevel) postMessage(window, MsgClose, 0, 0);
}

WindowObject* fromSdlId(Uint32 windowId) {
    for (WindowObject* window : allWindows())
        if (window->sdlWindow && SDL_GetWindowID(window->sdlWindow) == windowId) return window;
    return nullptr;
}

WindowObject* topLevelOf(WindowObject* window) {
    while (window && window->parent) window = window->parent;
    return window;
}

// New messages join at the back and are read from the front; translateMessage puts its character
// at the front to have it read next.
std::deque<Message>& queue() {
    static auto* messages = new std::deque<Message>;
    return *messages;
}

void postMessage(WindowObject* window, unsigned message, WParam wParam, LParam lParam) {
    queue().push_back(Message{window, message, wParam, lParam});
}

// A control that is hidden by its style cannot take the focus, even with StyleTabStop.
bool isTabStop(const WindowObject* control) {
    return control->kind != ControlKind::TopLevel && (control->style & StyleTabStop) &&
           (control->style & StyleVisible);
}

}  // namespace internal

SDL_Window* sdlWindowOf(Handle window) { return isWindow(window) ? window->sdlWindow : nullptr; }

void initCommonControls() {}

// A class needs a name and a procedure. A second registration under the same name is refused and
// leaves the first in place.
bool registerClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || !windowClass.procedure) return false;
    if (classes().count(windowClass.name)) return false;
    classes()[windowClass.name] = windowClass;
    return true;
}

// Existing windows are not affected, as createWindow stores the procedure in the window itself. An
// unknown name is ignored.
void unregisterClass(const std::string& name) { classes().erase(name); }

// Controls and top-level windows part ways early: a control only joins its parent's children and
// the list, while a top-level window needs a registered class, a display and an SDL window. An
// object enters the list only when nothing can fail any more, so each failure can simply delete it
// and return null.
Handle createWindow(unsigned exStyle, const std::string& className, const std::string& title,
                    unsigned style, int x, int y, int width, int height, Handle parent,
                    int controlId) {
    const ControlKind kind = controlKindOf(className);
    auto* window = new WindowObject;
    window->kind = kind;
    window->className = className;
    window->text = title;
    window->style = style;
    window->exStyle = exStyle;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->controlId = controlId;

    if (kind != ControlKind::TopLevel) {
        if (!isWindow(parent)) {
            delete window;
            return nullptr;
        }
        window->parent = parent;
        parent->children.push_back(window);
        WindowObject* top = internal::topLevelOf(parent);
        top->needsPaint = true;
        // The first visible tab stop created in a dialog gets the focus; setFocus can move it
        // later.
        if (!top->focusedControl && internal::isTabStop(window)) top->focusedControl = window;
        allWindows().push_back(window);
        return window;
    }

    auto found = classes().find(className);
    if (found == classes().end()) {
        lastErrorText() = "The window class \"" + className + "\" is not registered.";
        delete window;
        return nullptr;
    }
    if (!internal::ensureVideo()) {
        lastErrorText() = "there is no display: " + internal::noDisplayReason();
        delete window;
        return nullptr;
    }
    window->procedure = found->second.procedure;
    Uint32 flags = SDL_WINDOW_OPENGL;
    // SDL shows a window unless told otherwise, so the hidden flag is the absence of StyleVisible,
    // and likewise the border is dropped without StyleCaption.
    if (!(style & StyleVisible)) flags |= SDL_WINDOW_HIDDEN;
    if (!(style & StyleCaption)) flags |= SDL_WINDOW_BORDERLESS;
    window->sdlWindow = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!window->sdlWindow) {
        lastErrorText() = SDL_GetError();
        std::fprintf(stderr, "Cannot create window \"%s\": %s\n", title.c_str(), lastErrorText().c_str());
        delete window;
        return nullptr;
    }
    // Success empties the text, so an old failure is not reported later.
    lastErrorText().clear();
    allWindows().push_back(window);
    // The window that appears takes the keyboard, as a newly created window does.
    SDL_RaiseWindow(window->sdlWindow);
    return window;
}

std::string getLastErrorText() { return lastErrorText(); }

// Compares the pointer with the list and never reads through it, so asking about a window already
// destroyed is allowed. Null is false.
bool isWindow(Handle window) {
    if (!window) return false;
    auto& windows = allWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Children go first, so a procedure that receives MsgDestroy finds its controls already gone,
// while its own window still exists. Null or a handle already destroyed gives false.
bool destroyWindow(Handle window) {
    if (!isWindow(window)) return false;
    while (!window->children.empty()) destroyWindow(window->children.back());
    if (window->procedure) window->procedure(window, MsgDestroy, 0, 0);
    if (window->kind == ControlKind::ComboBox) internal::closeUp(window);
    if (window->parent) {
        // The loop over the children above ends only because each child takes itself out of this
        // list.
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
        WindowObject* top = internal::topLevelOf(window->parent);
        // Otherwise the dialog would keep a pointer to a freed control.
        if (top->focusedControl == window) top->focusedControl = nullptr;
        top->needsPaint = true;
    }
    internal::releasePainter(window);
    if (window->sdlWindow) SDL_DestroyWindow(window->sdlWindow);
    // Messages still queued for the window are dropped with it.
    auto& messages = internal::queue();
    // A message left behind would hand its reader a pointer to freed memory.
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [window](const Message& m) { return m.window == window; }),
                   messages.end());
    // Out of the list before it is freed, so that isWindow answers false from here on.
    removeFromList(window);
    delete window;
    return true;
}

void adjustWindowRect(Rect& rect, unsigned style, bool hasMenu) {
    // Popups have no frame; the system draws captions outside the client area here.
    (void)style;
    (void)hasMenu;
    (void)rect;
}

// The width of SDL's first display, or 0 when there is none, so callers must be ready for 0.
int desktopWidth() {
    SDL_DisplayMode mode;
    if (internal::ensureVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.w;
    return 0;
}

int desktopHeight() {
    SDL_DisplayMode mode;
    if (internal::ensureVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) return mode.h;
    return 0;
}

// Screen coordinates, with right and bottom just past the last pixel. With the top-level window at
// (100, 50), a control at (16, 20) of size 80 by 24 gives {116, 70, 196, 94}. An invalid handle
// gives a default Rect.
Rect getWindowRect(Handle window) {
    Rect rect;
    if (!isWindow(window)) return rect;
    WindowObject* top = internal::topLevelOf(window);
    int x = 0, y = 0, w = window->width, h = window->height;
    if (top->sdlWindow) {
        SDL_GetWindowPosition(top->sdlWindow, &x, &y);
        // SDL is asked for the current size of a top-level window; a control has only the size
        // stored at its creation.
        if (top == window) SDL_GetWindowSize(top->sdlWindow, &w, &h);
    }
    if (window != top) {
        x += window->x;
        y += window->y;
    }
    rect = Rect{x, y, x + w, y + h};
    return rect;
}

std::string getWindowText(Handle window) { return isWindow(window) ? window->text : std::string(); }

// Blocks until there is a message, pumping events in waits of up to 50 ms. The quit flag is looked
// at only when the queue is empty, so messages already posted are delivered before false ends the
// caller's loop.
bool getMessage(Message& message) {
    while (true) {
        if (!internal::queue().empty()) {
            message = internal::queue().front();
            internal::queue().pop_front();
            return message.message != MsgQuit;
        }
        if (quitPosted()) {
            message = Message{nullptr, MsgQuit, 0, 0};
            return false;
        }
        internal::pumpEvents(50);
    }
}

// Never waits, and pumps only when the queue is empty. Quitting is returned as a message with
// true, unlike in getMessage, so the caller has to look for MsgQuit itself.
bool peekMessage(Message& message) {
    if (internal::queue().empty()) internal::pumpEvents(0);
    if (internal::queue().empty()) {
        if (!quitPosted()) return false;
        message = Message{nullptr, MsgQuit, 0, 0};
        return true;
    }
    message = internal::queue().front();
    internal::queue().pop_front();
    return true;
}

void translateMessage(const Message& message) {
    // Keys that type a control character; printable text arrives as its own MsgChar.
    if (message.message != MsgKeyDown) return;
    int code = 0;
    switch (static_cast<int>(message.wParam)) {
        case key::Back: code = 8; break;
        case key::Tab: code = 9; break;
        case key::Return: code = 13; break;
        case key::Escape: code = 27; break;
        default: return;
    }
    // At the front, so the character is read straight after its key press and before anything
    // queued since. The key message itself is left for the caller to dispatch.
    internal::queue().push_front(Message{message.window, MsgChar, static_cast<WParam>(code), 0});
}

// A message for a control goes to the procedure of its top-level window, with that window as the
// handle. The procedure may destroy the window, so nothing here reads it after the call.
LResult dispatchMessage(const Message& message) {
    if (!isWindow(message.window)) return 0;
    WindowObject* top = internal::topLevelOf(message.window);
    if (!top->procedure) return 0;
    return top->procedure(top, message.message, message.wParam, message.lParam);
}

LResult defWindowProc(Handle window, unsigned message, WParam wParam, LParam lParam) {
    (void)wParam;
    (void)lParam;
    // A procedure that passes MsgClose on to here is called again with MsgDestroy before this
    // returns.
    if (message == MsgClose) destroyWindow(window);
    return 0;
}

void postQuitMessage(int exitCode) {
    (void)exitCode;
    quitPosted() = true;
}

// Each top-level window remembers its own focused control, so the choice holds while another
// window has the keyboard.
void setFocus(Handle window) {
    if (!isWindow(window)) return;
    WindowObject* top = internal::topLevelOf(window);
    if (window != top) {
        top->focusedControl = window;
        top->needsPaint = true;
    }
    if (top->sdlWindow) SDL_RaiseWindow(top->sdlWindow);
}

// Null when none of the top-level windows has the keyboard, which includes an SDL window that
// fromSdlId does not know, such as an open list's popup.
Handle getFocus() {
    SDL_Window* focused = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetKeyboardFocus() : nullptr;
    if (!focused) return nullptr;
    WindowObject* top = internal::fromSdlId(SDL_GetWindowID(focused));
    if (top && top->focusedControl) return top->focusedControl;
    return top;
}

// Returns the new item's index, counted from 0, or -1 if the handle is not a combo box.
int comboAddString(Handle combo, const std::string& text) {
    if (!isWindow(combo) || combo->kind != ControlKind::ComboBox) return -1;
    combo->items.push_back(text);
    return static_cast<int>(combo->items.size()) - 1;
}

void comboSetCurSel(Handle combo, int index) {
    if (!isWindow(combo) || combo->kind != ControlKind::ComboBox) return;
    // An index outside the list clears the selection to -1 instead of being refused.
    combo->selection = (index >= 0 && index < static_cast<int>(combo->items.size())) ? index : -1;
    internal::topLevelOf(combo)->needsPaint = true;
}

int comboGetCurSel(Handle combo) {
    return (isWindow(combo) && combo->kind == ControlKind::ComboBox) ? combo->selection : -1;
}

int comboGetCount(Handle combo) {
    return (isWindow(combo) && combo->kind == ControlKind::ComboBox)
               ? static_cast<int>(combo->items.size())
               : 0;
}

std::string comboGetItemText(Handle combo, int index) {
    if (!isWindow(combo) || index < 0 || index >= static_cast<int>(combo->items.size())) return {};
    return combo->items[index];
}

// Calls must balance: two hides take the count from 0 to -2, and one show brings it to -1, still
// hidden. The count moves even before video is up, when SDL is not yet told.
int showCursor(bool show) {
    cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

// A held key sets the top bit, which makes the result negative. It reads the table that translate
// fills, so a press shows only after events have been pumped.
int16_t getAsyncKeyState(int virtualKey) {
    return internal::keyState(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

}  // namespace platform::window
