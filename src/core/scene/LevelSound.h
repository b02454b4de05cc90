#pragma once
// A level file's "sound" text: a looping sound placed at the entity, which starts silent and
// fades up to its level.
//
//   <sound>fuego</sound>    a fire crackling, "data/sfx/antorcha.wav"
//   <sound>agua</sound>     running water, "data/sfx/water.ogg"
//   <sound>grillos</sound>  crickets, "data/sfx/grillos.wav"
//
// The sound and its channel are named after the entity's id, so every sound of a level has a
// name of its own. Any other text plays nothing.
#include <string>

class Entity;

// An entity without a place (no transform) gets no sound, with a debugger message.
void playLevelSound(Entity* entity, const std::string& text);
