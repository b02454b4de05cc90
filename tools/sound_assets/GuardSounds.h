#pragma once
// The guards' sounds: their voice lines in two voices, the sword drawn and put away, the panic,
// and a body sinking into the shadows. (The kills' sounds are the player's.)
#include <vector>

#include "sound_assets/SoundShapes.h"

namespace sound_assets {

std::vector<Asset> guardSounds();

}  // namespace sound_assets
