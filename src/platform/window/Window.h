#pragma once
// Windows, controls, the message queue, keys, the cursor, message boxes and debugger output,
// shaped after the calls the game makes on its platform.
#include <cstdint>
#include <functional>
#include <string>

namespace platform::window {

struct WindowObject;
using Handle = WindowObject*;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(Handle window, unsigned message, WParam wParam, LParam lParam);

// Messages (numbered as the game's window procedure knows them).
enum MessageId : unsigned {
    MsgDestroy = 0x0002,
    MsgSetFocus = 0x0007,
    MsgKillFocus = 0x0008,
    MsgClose = 0x0010,
    MsgQuit = 0x0012,
    MsgKeyDown = 0x0100,
    MsgKeyUp = 0x0101,
    MsgChar = 0x0102,
    MsgCommand = 0x0111,
    MsgMouseMove = 0x0200,
    MsgLButtonDown = 0x0201,
    MsgLButtonUp = 0x0202,
    MsgRButtonDown = 0x0204,
    MsgRButtonUp = 0x0205,
    MsgMouseWheel = 0x020A,
};

// Command ids that dialog navigation sends for Enter and Escape; a message box returns IdOk when
// answered and IdCancel when its window was closed instead.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

// One mouse-wheel notch.
constexpr int WheelDelta = 120;

struct Message {
    Handle window = nullptr;
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

enum Style : unsigned {
    StylePopup = 0x80000000u,
    StyleChild = 0x40000000u,
    StyleVisible = 0x10000000u,
    StyleCaption = 0x00C00000u,
    StyleSysMenu = 0x00080000u,
    StyleTabStop = 0x00010000u,
    StyleMinimizeBox = 0x00020000u,
    StyleDropDownList = 0x0003u,  // combobox: a list that can only be chosen from
};

enum ExStyle : unsigned { ExStyleControlParent = 0x00010000u };

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Point {
    int x = 0, y = 0;
};

struct WindowClass {
    std::string name;
    WindowProc procedure = nullptr;
    int iconResource = 0;
};

// The high and low words of a message parameter.
inline int highWordSigned(WParam value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
inline int lowWord(WParam value) { return static_cast<int>(value & 0xFFFF); }

// Prepares the control classes "static", "combobox" and "button". Safe to call more than once.
void initCommonControls();
bool registerClass(const WindowClass& windowClass);
void unregisterClass(const std::string& name);

// A top-level window of a registered class, or a child control of class "static", "combobox" or
// "button" when `parent` is given. Null when the window cannot be made.
Handle createWindow(unsigned exStyle, const std::string& className, const std::string& title,
                    unsigned style, int x, int y, int width, int height, Handle parent,
                    int controlId);
// Why the last top-level window could not be made, as the system put it; "" after a success.
std::string getLastErrorText();
// Sends MsgDestroy to the window procedure, then destroys the window and its controls.
bool destroyWindow(Handle window);
bool isWindow(Handle window);

// Grows a client rectangle to the window rectangle of a style (popups have no frame).
void adjustWindowRect(Rect& rect, unsigned style, bool hasMenu);
int desktopWidth();
int desktopHeight();
// Where a window's client area lies on the screen.
Rect getWindowRect(Handle window);
std::string getWindowText(Handle window);

// The message queue. getMessage waits and returns false once a quit was posted.
bool getMessage(Message& message);
bool peekMessage(Message& message);
bool isDialogMessage(Handle dialog, Message& message);
void translateMessage(const Message& message);
LResult dispatchMessage(const Message& message);
LResult defWindowProc(Handle window, unsigned message, WParam wParam, LParam lParam);
void postQuitMessage(int exitCode);
// Waits up to timeoutMs for input for the program's windows, as getMessage does while its queue
// is empty; returns at once when some has come already and waits to be taken in. True when
// input is waiting (for tests of the message loops).
bool waitForInput(int timeoutMs);
void setFocus(Handle window);
Handle getFocus();

// Drop-down lists.
int comboAddString(Handle combo, const std::string& text);
void comboSetCurSel(Handle combo, int index);  // -1 selects nothing
int comboGetCurSel(Handle combo);              // -1 when nothing is selected
int comboGetCount(Handle combo);
std::string comboGetItemText(Handle combo, int index);

// Message boxes: with a display a real box, otherwise (or when DUSKWEND_MESSAGE_BOX=console)
// the text on standard error. A hook set by tests takes the box instead. While a box is up, a
// termination request ends the process.
enum MessageBoxType : unsigned { MbOk = 0x0, MbIconWarning = 0x30 };
int messageBox(Handle owner, const std::string& text, const std::string& caption, unsigned type);
void setMessageBoxHook(std::function<void(const std::string& text, const std::string& caption)> hook);

// Requests to end the program (SIGINT, SIGTERM). While the message queue is read, a request
// closes every window, as the player closing them would. Where the program waits without reading
// it, it holds one of these: a request then ends the process at once with the signal's status.
class TerminationEndsProcess {
public:
    TerminationEndsProcess();
    ~TerminationEndsProcess();
    TerminationEndsProcess(const TerminationEndsProcess&) = delete;
    TerminationEndsProcess& operator=(const TerminationEndsProcess&) = delete;
};
// The signal of the termination request that closed the windows, or 0.
int terminationSignal();

// Cursor and keys (virtual-key codes, see KeyCodes.h).
int showCursor(bool show);
// The pointer's screen position; putting it where it already is does nothing.
bool getCursorPos(Point& point);
bool setCursorPos(int x, int y);
// How many times setCursorPos has moved the pointer (for tests and benchmarks).
unsigned long cursorWarps();
// Bit 15 set while the key is down now.
int16_t getAsyncKeyState(int virtualKey);

// Developer messages. Nobody watches a debugger here, so they reach standard error only when
// the environment variable DUSKWEND_DEBUG_OUTPUT is "1"; otherwise nothing of them is written.
void outputDebugString(const char* text);

// Input that enters the same queue as the user's own: for tests and tools that drive the game.
void simulateKey(int virtualKey, bool down);
void simulateText(const std::string& utf8);
void simulateMouseButton(int button, bool down);  // 1 left, 3 right
void simulateMouseWheel(int notches);
void simulateMouseMotion(int screenX, int screenY);

}  // namespace platform::window
