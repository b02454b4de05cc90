#pragma once
// The player's birth in the cemetery: the title over a still camera until the start input, the
// camera's way down to the grave, the birth, the goddess's first words, and the player freed.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq01 : public CinematicSequence {
public:
    // Holds the player (locked, inactive, nearly lifeless) and the camera, and queues rails 1
    // and 2 with rail 1 paused at its first pose.
    explicit CineSeq01(Entity* sequenceEntity);

    // The birth particle effect's entity, by id: the effect removes its entity once it is over.
    int birthEffectId = -1;
    bool started = false;
    bool logoShown = false;

private:
    int cineCam1();
    int playerBirth();
};
