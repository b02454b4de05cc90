#pragma once
// The goddess arrives, puts out the lantern, recharges the player and gives the powers; then the
// teleport is taught: aim, then teleport from the aiming stance.
#include "gameplay/cinematics/CinematicSequence.h"

class BTGoddess;

class CineSeq02 : public CinematicSequence {
public:
    explicit CineSeq02(Entity* sequenceEntity);

    BTGoddess* goddess = nullptr;

private:
    int lightsOff();
    int goddessAppears();
    int shadowRecharges();
    int goddessGivesPowers();
    int audio3();
    int tutorialTeleport();
};
