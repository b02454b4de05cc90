#pragma once
// The village's checkpoint: camera rail 1 with the player held on "rc001", whose respawn point
// becomes "r001".
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq06 : public CinematicSequence {
public:
    explicit CineSeq06(Entity* sequenceEntity);

private:
    int camera5();
    // Frees the player, then the entity goes.
    int freeAndDie();
};
