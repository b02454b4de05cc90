/*
 * Moves an amount linearly between 0 and 1: fadeIn and fadeOut record where the fade starts, and
 * each stepFade works the amount out again from the elapsed time.
 */
#include "graphics/character/AmountFade.h"

#include <algorithm>

void AmountFade::fadeIn(float seconds) {
    duration = seconds;
    elapsed = 0.0f;
    // A fade-out caught at 0.4 and turned into a 2-second fade-in reaches 1 after 1.2 seconds.
    startAmount = fadingOut ? amount : 0.0f;
    fadingOut = false;
    fadingIn = true;
}

void AmountFade::fadeOut(float seconds) {
    duration = seconds;
    elapsed = 0.0f;
    startAmount = fadingIn ? amount : 1.0f;
    fadingIn = false;
    fadingOut = true;
}

bool AmountFade::stepFade(float dt) {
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
            return true;
        }
        elapsed = 0.0f;
        fadingOut = false;
        amount = 0.0f;
    }
    return false;
}
