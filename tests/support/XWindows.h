#pragma once
// What a window manager, a pair of eyes and a player's hands do with a window of the X display,
// for tests: ask it to close as its close button would, look at its pixels, give it the
// keyboard, tap keys and move the pointer as a real keyboard and mouse would (xdotool).
#include <cstdint>
#include <string>
#include <vector>

// Sends the window the close request of its close button; false when there is no such window.
bool askWindowToClose(const std::string& windowId);

// The window's pixels as 0xRRGGBB, rows top first; empty when the window cannot be read.
std::vector<uint32_t> windowPixels(const std::string& windowId, int& width, int& height);

// The X id of the newest visible window with exactly this title, or "".
std::string findWindow(const std::string& title);
// Gives the window the keyboard focus and waits until the X server has done so.
void focusWindow(const std::string& windowId);
// Taps the keys (xdotool key names, separated by spaces) into the focused window, each pressed
// and released at once. The X server has sent their events when this returns.
void tapKeys(const std::string& keys);
// Presses the key (an xdotool key name) in the focused window and keeps it down, or lets it go
// again. The X server has sent the event when this returns.
void holdKey(const std::string& key);
void releaseKey(const std::string& key);
// Types the text into the focused window as a keyboard would, key after key with no pause
// between them (shifted characters with Shift held). The X server has sent the events when this
// returns.
void typeText(const std::string& text);
// Moves the pointer by (dx, dy) screen pixels; the X server has done so when this returns.
void movePointerBy(int dx, int dy);
