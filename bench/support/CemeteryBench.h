#pragma once
// The cemetery as a player meets it after "Start" and the intro, for the benchmarks that time its
// frames: the game window and device at 800 x 600, the level loaded, the title answered with
// Enter, the intro's rails run through to the player's birth, and the gameplay camera behind
// the born player.

// Opens it once per process, working in the game's run folder beside the build folder's bench/:
// the main loop's own passes on the real clock, with Enter handed to the game window as it takes
// a key press; at every later call checks that it is still so. Ends the process with a message
// naming the benchmark when there is no display or device, when the intro does not come to its
// end, or when what is drawn is not the gameplay view behind the born player.
void openCemetery(const char* benchmarkName);
// Reads the back buffer back, so that the frame's drawing is done when this returns.
void finishFrame();
// Gives the game window the keyboard focus, as the player's window manager does when the game
// opens (through xdotool), and waits until the game has taken it in through its window messages;
// false when it did not come.
bool focusGameWindow();
// Processor seconds of the whole process so far, the rasteriser's threads included.
double processCpuSeconds();
