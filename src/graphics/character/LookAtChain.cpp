#include "graphics/character/LookAtChain.h"

#include <algorithm>

#include "core/DebugOutput.h"

void LookAtChain::fadeIn(float seconds) {
    duration = seconds;
    elapsed = 0.0f;
    startAmount = fadingOut ? amount : 0.0f;
    fadingOut = false;
    fadingIn = true;
}

void LookAtChain::fadeOut(float seconds) {
    duration = seconds;
    elapsed = 0.0f;
    startAmount = fadingIn ? amount : 1.0f;
    fadingIn = false;
    fadingOut = true;
}

void LookAtChain::updateFade(float dt) {
    if (fadingIn) {
        if (amount < 1.0f && duration != 0.0f) {
            elapsed += dt;
            amount = std::min(elapsed / duration + startAmount, 1.0f);
        } else {
            elapsed = 0.0f;
            fadingIn = false;
            amount = 1.0f;
        }
    } else if (fadingOut) {
        if (amount > 0.0f && duration != 0.0f) {
            elapsed += dt;
            amount = std::max(startAmount - elapsed / duration, 0.0f);
            debugPrintf("amount out %f\n", amount);
        } else {
            elapsed = 0.0f;
            fadingOut = false;
            amount = 0.0f;
        }
    }
}
