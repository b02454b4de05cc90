/*
 * Advances the chain's inherited fade and logs the amount whenever stepFade returns true.
 */
#include "graphics/character/LookAtChain.h"

#include <algorithm>

#include "core/DebugOutput.h"

void LookAtChain::updateFade(float dt) {
    if (stepFade(dt)) debugPrintf("amount out %f\n", amount);
}
