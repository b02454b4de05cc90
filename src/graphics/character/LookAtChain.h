#pragma once
// The bones that turn a character's head and spine toward a point, with the amount (0 to 1) by
// which they turn, faded in and out over time.
#include <vector>

#include "graphics/character/LookAtBone.h"

struct LookAtChain {
    // Fades the amount from where a fade-out left it (or from 0) up to 1 over duration seconds.
    void fadeIn(float duration);
    // Fades the amount from where a fade-in left it (or from 1) down to 0 over duration seconds.
    void fadeOut(float duration);
    // One step of the running fade; a fade of no duration ends at once.
    void updateFade(float dt);
    bool isFading() const { return fadingIn || fadingOut; }

    std::vector<LookAtBone> bones;
    float amount = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool fadingIn = false;
    bool fadingOut = false;
    float startAmount = 0.0f;
};
