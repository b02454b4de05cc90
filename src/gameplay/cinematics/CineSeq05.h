#pragma once
// The cemetery's door: it opens, the screen goes black over the goddess's words, and the village
// loads.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq05 : public CinematicSequence {
public:
    explicit CineSeq05(Entity* sequenceEntity);

private:
    int fadeOut();
    int aldeaLoaded();
};
