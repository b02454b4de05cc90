#pragma once
// The village's door to the courtyard: it opens, the screen goes black over the goddess's words,
// and the courtyard loads.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq08 : public CinematicSequence {
public:
    explicit CineSeq08(Entity* sequenceEntity);

private:
    int fadeOut();
    // Asks for the courtyard, then the entity goes.
    int loadCourtyardAndDie();
};
