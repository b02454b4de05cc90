/*
 * Truncates and clamps the number, so 0.4 gives 1 and 10.0 gives 9.
 */
#include "gameplay/player/DeathVoice.h"

std::string deathVoiceFile(float random1To10) {
    int n = int(random1To10);
    if (n < 1) n = 1;
    if (n > 9) n = 9;
    return "data/sfx/9_death_" + std::to_string(n) + ".mp3";
}
