#pragma once
// The village's second camera move, rail 2, with the player locked, and a new sign.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq07 : public CinematicSequence {
public:
    explicit CineSeq07(Entity* sequenceEntity);

private:
    int camera6();
    // Frees the player, then the entity goes.
    int freeAndDie();
};
