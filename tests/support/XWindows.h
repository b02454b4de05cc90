#pragma once
// What a window manager and a pair of eyes do with a window of the X display, for tests: ask
// it to close as its close button would, and look at its pixels.
#include <cstdint>
#include <string>
#include <vector>

// Sends the window the close request of its close button; false when there is no such window.
bool askWindowToClose(const std::string& windowId);

// The window's pixels as 0xRRGGBB, rows top first; empty when the window cannot be read.
std::vector<uint32_t> windowPixels(const std::string& windowId, int& width, int& height);
