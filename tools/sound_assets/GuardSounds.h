#pragma once
// The guards' sounds: their voice lines in two voices, the sword drawn and put away and the
// panic. (The kills' sounds are the player's, a body sinking into the shadows the story's.)
#include <vector>

#include "sound_assets/SoundShapes.h"

namespace sound_assets {

std::vector<Asset> guardSounds();

}  // namespace sound_assets
