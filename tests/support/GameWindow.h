#pragma once
// The game window and its device as the launcher's "Start" makes them, at a small size.

// Opens them through Application::initD3D; false when the window or the device is missing.
bool openGameWindow(int width = 320, int height = 240);
