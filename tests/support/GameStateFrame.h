#pragma once
// A frame of the current game state, rendered as the main loop renders it (the targets cleared
// to black, the state drawn in one scene) on the application's device, and read back before it
// is presented: ARGB words, rows top first.
#include <cstdint>
#include <vector>

std::vector<uint32_t> renderGameStateFrame();
