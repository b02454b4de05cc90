#pragma once
// The bones that turn a character's head and spine toward a point, with the amount (0 to 1) by
// which they turn, faded in and out over time.
#include <vector>

#include "graphics/character/AmountFade.h"
#include "graphics/character/LookAtBone.h"

struct LookAtChain : AmountFade {
    // One step of the running fade, reported on the debugger output while it fades out.
    void updateFade(float dt);

    std::vector<LookAtBone> bones;
};
