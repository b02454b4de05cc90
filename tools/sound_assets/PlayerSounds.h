#pragma once
// The player's sounds: the footstep loops of the six grounds at a walk and a run, the powers
// (recharge, special vision, decoy, the shadow's creation and its end, the failed spell, the
// teleport), the nine death cries of the guards and the sounds of the silent kills.
#include <vector>

#include "sound_assets/SoundShapes.h"

namespace sound_assets {

std::vector<Asset> playerSounds();

}  // namespace sound_assets
