#pragma once
// Hands what the graphics need to know of the player to the hooks they read it through: the
// player's shadow state for the shadow particles, and its kill name for the kill cameras. Both
// ask the World's player of the moment, so one installation serves every level.
void installPlayerStateSources();
