#pragma once

// The player's head stops looking at the guard it looked at (the guard is gone or disabled).
// A guard's systems call this without knowing the player's automaton.
void clearPlayerLookTarget();
