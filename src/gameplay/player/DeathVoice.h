#pragma once
// The dying guard's cry after a silent kill: one of "data/sfx/9_death_1.mp3" to
// "data/sfx/9_death_9.mp3", picked by a random number from 1 to 10 of which the whole part
// counts; the top of the range, which would name a tenth file, counts as 9.
#include <string>

std::string deathVoiceFile(float random1To10);
