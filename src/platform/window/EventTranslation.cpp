// Turns SDL's events into the window messages and key states the game reads.
#include <array>

#include "platform/window/KeyCodes.h"
#include "platform/window/WindowInternal.h"

namespace platform::window::internal {
namespace {

// The one key table, indexed by virtual-key code and zeroed on first use. The code here reaches it
// through setKeyState and keyState, which keep the index inside the array.
std::array<bool, 256>& keys() {
    static std::array<bool, 256> down{};
    return down;
}

// One row of the lookup table below. Two scancodes may share a virtual key, as both Enter keys do,
// so going back from a virtual key has to pick one of them.
struct KeyPair {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys other than letters, digits and function keys, which follow in order.
constexpr KeyPair namedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, key::Back},      {SDL_SCANCODE_TAB, key::Tab},
    {SDL_SCANCODE_RETURN, key::Return},       {SDL_SCANCODE_KP_ENTER, key::Return},
    {SDL_SCANCODE_LSHIFT, key::LShift},       {SDL_SCANCODE_RSHIFT, key::RShift},
    {SDL_SCANCODE_LCTRL, key::LControl},      {SDL_SCANCODE_RCTRL, key::RControl},
    {SDL_SCANCODE_LALT, key::LMenu},          {SDL_SCANCODE_RALT, key::RMenu},
    {SDL_SCANCODE_PAUSE, key::Pause},         {SDL_SCANCODE_CAPSLOCK, key::CapsLock},
    {SDL_SCANCODE_ESCAPE, key::Escape},       {SDL_SCANCODE_SPACE, key::Space},
    {SDL_SCANCODE_PAGEUP, key::Prior},        {SDL_SCANCODE_PAGEDOWN, key::Next},
    {SDL_SCANCODE_END, key::End},             {SDL_SCANCODE_HOME, key::Home},
    {SDL_SCANCODE_LEFT, key::Left},           {SDL_SCANCODE_UP, key::Up},
    {SDL_SCANCODE_RIGHT, key::Right},         {SDL_SCANCODE_DOWN, key::Down},
    {SDL_SCANCODE_INSERT, key::Insert},       {SDL_SCANCODE_DELETE, key::Delete},
    {SDL_SCANCODE_KP_MULTIPLY, key::Multiply}, {SDL_SCANCODE_KP_PLUS, key::Add},
    {SDL_SCANCODE_KP_MINUS, key::Subtract},   {SDL_SCANCODE_KP_PERIOD, key::Decimal},
    {SDL_SCANCODE_KP_DIVIDE, key::Divide},    {SDL_SCANCODE_SEMICOLON, key::Oem1},
    {SDL_SCANCODE_EQUALS, key::OemPlus},      {SDL_SCANCODE_COMMA, key::OemComma},
    {SDL_SCANCODE_MINUS, key::OemMinus},      {SDL_SCANCODE_PERIOD, key::OemPeriod},
    {SDL_SCANCODE_SLASH, key::Oem2},          {SDL_SCANCODE_GRAVE, key::Oem3},
    {SDL_SCANCODE_LEFTBRACKET, key::Oem4},    {SDL_SCANCODE_BACKSLASH, key::Oem5},
    {SDL_SCANCODE_RIGHTBRACKET, key::Oem6},   {SDL_SCANCODE_APOSTROPHE, key::Oem7},
};

// The same modifier on the other side of the keyboard.
int otherSide(int virtualKey) {
    // 0 means that the key has no counterpart. keyState(0) is false, so that answer can be passed
    // straight on to it.
    switch (virtualKey) {
        case key::LShift: return key::RShift;
        case key::RShift: return key::LShift;
        case key::LControl: return key::RControl;
        case key::RControl: return key::LControl;
        case key::LMenu: return key::RMenu;
        case key::RMenu: return key::LMenu;
        default: return 0;
    }
}

// The side-neutral key that a left or right modifier also holds down.
int neutralModifier(int virtualKey) {
    switch (virtualKey) {
        case key::LShift: case key::RShift: return key::Shift;
        case key::LControl: case key::RControl: return key::Control;
        case key::LMenu: case key::RMenu: return key::Menu;
        default: return 0;
    }
}

// Packs a point as the low 16 bits of x under the low 16 bits of y: (300, 200) becomes 0x00C8012C.
// The masks keep a negative x from spilling into y's half, and y is shifted as unsigned so that
// its top bit does not overflow an int.
LParam pointParam(int x, int y) {
    return static_cast<LParam>((static_cast<uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

// The window that takes an event of an SDL window: its own, or for an open list's popup the
// list's dialog, with the point moved into the dialog's client coordinates.
WindowObject* windowOf(Uint32 windowId, int* x = nullptr, int* y = nullptr) {
    // Only a window's own SDL window matches here, and then the point is left untouched. The popup
    // of an open list belongs to its combo box, so it needs the second lookup, and x and y change
    // only on that path. Callers without a point leave both null.
    if (WindowObject* window = fromSdlId(windowId)) return window;
    WindowObject* combo = comboOfListWindow(windowId);
    if (!combo) return nullptr;
    if (x) *x += combo->listRect.x;
    if (y) *y += combo->listRect.y;
    return topLevelOf(combo);
}

// For keyboard, text and wheel events, which still belong somewhere when their window id matches
// nothing: they then go to whatever window has the keyboard focus. Mouse buttons and motion use
// windowOf directly, because their point means nothing in another window.
WindowObject* targetOf(Uint32 windowId) {
    if (WindowObject* window = windowOf(windowId)) return window;
    SDL_Window* focused = SDL_GetKeyboardFocus();
    return focused ? windowOf(SDL_GetWindowID(focused)) : nullptr;
}

void postText(WindowObject* window, const char* utf8) {
    // One message per character, as Latin-1 where it fits.
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    while (*bytes) {
        unsigned codePoint = *bytes;
        // The lead byte tells how many continuation bytes follow, and the shifted mask strips its
        // length bits. For "é", bytes C3 A9, extra is 1, C3 & 1F gives 3, and (3 << 6) | 29 gives
        // E9, which is posted as one MsgChar.
        int extra = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        if (extra) codePoint &= 0x3F >> extra;
        ++bytes;
        // A sequence that is cut short ends the loop early. The terminating zero is not a
        // continuation byte either, so the read cannot run past the end of the string.
        for (int i = 0; i < extra && (*bytes & 0xC0) == 0x80; ++i, ++bytes)
            codePoint = (codePoint << 6) | (*bytes & 0x3F);
        // Characters above 0xFF are dropped without a message: the euro sign, U+20AC, posts
        // nothing.
        if (codePoint <= 0xFF) postMessage(window, MsgChar, codePoint, 0);
    }
}

// Handles one SDL event. Key and button states are updated at once, while messages only join the
// queue, so a state can already be newer than the message the program is reading. Events of other
// types are ignored.
void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const int virtualKey = virtualKeyFromScancode(event.key.keysym.scancode);
            if (!virtualKey) return;
            // The state is recorded before a window is looked for, so it stays right even when no
            // window takes the message.
            setKeyState(virtualKey, down);
            const int neutral = neutralModifier(virtualKey);
            // The neutral key is down while either side is.
            if (neutral) setKeyState(neutral, down || keyState(otherSide(virtualKey)));
            WindowObject* window = targetOf(event.key.windowID);
            // The keys of a held modifier report under the side-neutral code, as the game asks.
            const int reported = neutral ? neutral : virtualKey;
            if (window) postMessage(window, down ? MsgKeyDown : MsgKeyUp, reported, 0);
            return;
        }
        case SDL_TEXTINPUT:
            if (WindowObject* window = targetOf(event.text.windowID)) postText(window, event.text.text);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            unsigned message;
            if (event.button.button == SDL_BUTTON_LEFT) {
                setKeyState(key::LeftButton, down);
                message = down ? MsgLButtonDown : MsgLButtonUp;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                setKeyState(key::RightButton, down);
                message = down ? MsgRButtonDown : MsgRButtonUp;
            } else {
                return;
            }
            int x = event.button.x, y = event.button.y;
            // windowOf may move x and y into the dialog's coordinates, so the point is packed only
            // after the call. The button state above is kept even if no window is found.
            if (WindowObject* window = windowOf(event.button.windowID, &x, &y))
                postMessage(window, message, 0, pointParam(x, y));
            return;
        }
        case SDL_MOUSEMOTION: {
            // The pointer note gets the point as SDL reported it, relative to the event's own
            // window. The copies below are the ones windowOf may shift.
            notePointerMotion(event.motion.windowID, event.motion.x, event.motion.y);
            int x = event.motion.x, y = event.motion.y;
            if (WindowObject* window = windowOf(event.motion.windowID, &x, &y))
                postMessage(window, MsgMouseMove, 0, pointParam(x, y));
            return;
        }
        case SDL_MOUSEWHEEL: {
            WindowObject* window = targetOf(event.wheel.windowID);
            // A purely horizontal scroll has y 0 and posts nothing.
            const int delta = event.wheel.y * WheelDelta;
            if (window && delta)
                postMessage(window, MsgMouseWheel,
                            static_cast<WParam>(static_cast<uint16_t>(delta)) << 16, 0);
            return;
        }
        case SDL_WINDOWEVENT: {
            // This check comes first because fromSdlId does not know popups. It also keeps a
            // popup's focus and close events from being posted to the dialog as if they were its
            // own.
            if (WindowObject* combo = comboOfListWindow(event.window.windowID)) {
                // An open list's popup only needs painting again now and then.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN)
                    topLevelOf(combo)->needsPaint = true;
                return;
            }
            WindowObject* window = fromSdlId(event.window.windowID);
            if (!window) return;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: postMessage(window, MsgSetFocus, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: postMessage(window, MsgKillFocus, 0, 0); break;
                case SDL_WINDOWEVENT_CLOSE: postMessage(window, MsgClose, 0, 0); break;
                case SDL_WINDOWEVENT_EXPOSED:
                // Painting is only marked here; pumpEvents does it once all waiting events are
                // translated, so several exposures cost one repaint.
                case SDL_WINDOWEVENT_SHOWN: window->needsPaint = true; break;
                default: break;
            }
            return;
        }
        case SDL_QUIT:
            // A request to end the program: every window closes.
            closeEveryWindow();
            return;
        default:
            return;
    }
}

}  // namespace

// Codes outside 1 to 255 are ignored, 0 being the answer for a key without a virtual key.
void setKeyState(int virtualKey, bool down) {
    if (virtualKey > 0 && virtualKey < 256) keys()[virtualKey] = down;
}

bool keyState(int virtualKey) { return virtualKey > 0 && virtualKey < 256 && keys()[virtualKey]; }

int virtualKeyFromScancode(SDL_Scancode scancode) {
    // SDL numbers the letters in alphabetical order, so the offset carries over: SDL_SCANCODE_C is
    // A + 2 and gives 'C'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    // SDL places 0 after 9, on the main row and on the keypad alike, so it cannot be part of the
    // range from 1.
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return key::F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return key::Numpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    if (scancode == SDL_SCANCODE_KP_0) return key::Numpad0;
    for (const KeyPair& pair : namedKeys)
        if (pair.scancode == scancode) return pair.virtualKey;
    return 0;
}

// Searches the forward mapping, so the two directions cannot drift apart. The lowest scancode
// wins: Return gives the main Enter key, not the keypad's. The neutral modifiers need their own
// answers, the left side, since no scancode maps to them. A code that no key produces, such as
// LeftButton, ends as SDL_SCANCODE_UNKNOWN.
SDL_Scancode scancodeFromVirtualKey(int virtualKey) {
    if (virtualKey == key::Shift) return SDL_SCANCODE_LSHIFT;
    if (virtualKey == key::Control) return SDL_SCANCODE_LCTRL;
    if (virtualKey == key::Menu) return SDL_SCANCODE_LALT;
    for (int code = SDL_SCANCODE_A; code < SDL_NUM_SCANCODES; ++code)
        if (virtualKeyFromScancode(static_cast<SDL_Scancode>(code)) == virtualKey)
            return static_cast<SDL_Scancode>(code);
    return SDL_SCANCODE_UNKNOWN;
}

// Moves everything SDL has into the message queue, then repaints. It waits at most once, and a
// timeout of 0 never waits.
void pumpEvents(int timeoutMs) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (takeTerminationRequest()) closeEveryWindow();
    SDL_Event event;
    bool tookAny = false;
    while (SDL_PollEvent(&event)) {
        translate(event);
        tookAny = true;
    }
    // Waiting makes sense only when there is nothing to do: a close message that a termination
    // request has just queued must be read at once.
    if (!tookAny && queue().empty() && timeoutMs > 0) {
        waitForEvents(timeoutMs);
        while (SDL_PollEvent(&event)) translate(event);
    }
    pointerEventsRead();
    // A copy, so that a change to the window list while painting cannot invalidate the loop.
    const std::vector<WindowObject*> current = windows();
    for (WindowObject* window : current)
        if (window->kind == ControlKind::TopLevel && window->needsPaint && !window->children.empty())
            paintControls(window);
}

}  // namespace platform::window::internal
