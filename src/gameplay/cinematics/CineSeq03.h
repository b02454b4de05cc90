#pragma once
// The goddess moves on and explains the teleport's limits.
#include "gameplay/cinematics/CinematicSequence.h"

class BTGoddess;

class CineSeq03 : public CinematicSequence {
public:
    explicit CineSeq03(Entity* sequenceEntity);

    BTGoddess* goddess = nullptr;

private:
    int audio4();
    int goddessTeleport();
};
