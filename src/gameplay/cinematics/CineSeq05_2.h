#pragma once
// The goddess greets the player in the village.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq05_2 : public CinematicSequence {
public:
    explicit CineSeq05_2(Entity* sequenceEntity);

private:
    int waitToTalk();
};
