#pragma once
// The closing scene in the cemetery: camera rails over the stones with the end music, the credits
// over the last rail, which stays on its last pose, the goddess's last line, and the story
// begun anew by the birth trigger's script.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq10 : public CinematicSequence {
public:
    explicit CineSeq10(Entity* sequenceEntity);

private:
    int namesOnStones();
    int finalCredits();
};
