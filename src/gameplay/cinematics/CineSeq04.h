#pragma once
// The first guard: the goddess points him out and vanishes, and once the player has begun a
// silent kill, the hint to hide the body follows.
#include "gameplay/cinematics/CinematicSequence.h"

class BTGoddess;

class CineSeq04 : public CinematicSequence {
public:
    explicit CineSeq04(Entity* sequenceEntity);

    BTGoddess* goddess = nullptr;
    // The player has been seen in a silent kill since the sequence began.
    bool killSeen = false;

private:
    int audio6();
    int tutorialHideCorpse();
};
