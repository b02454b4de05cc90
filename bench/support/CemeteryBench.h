#pragma once
// The cemetery as the game opens it after "Start", for the benchmarks that time its frames: the
// game window and device at 800 x 600, the level loaded and the camera settled behind the player.

// Opens it once per process, working in the game's run folder beside the build folder's bench/;
// ends the process with a message naming the benchmark when there is no display or device.
void openCemetery(const char* benchmarkName);
// Reads the back buffer back, so that the frame's drawing is done when this returns.
void finishFrame();
// Gives the game window the keyboard focus, as the player's window manager does when the game
// opens (through xdotool), and waits until the game has taken it in through its window messages;
// false when it did not come.
bool focusGameWindow();
// Processor seconds of the whole process so far, the rasteriser's threads included.
double processCpuSeconds();
