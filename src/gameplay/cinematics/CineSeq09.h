#pragma once
// The door out of the courtyard: the end music, the goddess's words over black, and the way back
// to the cemetery, whose next load runs the closing scene.
#include "gameplay/cinematics/CinematicSequence.h"

class CineSeq09 : public CinematicSequence {
public:
    explicit CineSeq09(Entity* sequenceEntity);

    // The credits have been dimmed and the loading screen shown.
    bool loadingShown = false;

private:
    int openDoor();
    int fadeOut();
    // Two seconds before the cemetery loads: the loading screen and the music dimmed; then the
    // cemetery is asked for and the entity goes.
    int loadCemeteryAndDie();
};
