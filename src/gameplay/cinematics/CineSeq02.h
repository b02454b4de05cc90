#pragma once
// The goddess arrives, puts out the lanterns, recharges the player and gives the powers; then the
// teleport is taught: aim, then teleport from the aiming stance. The aim's sign and the teleport's
// follow the aim as it is held, whenever it went down; a player who walks on to the goddess's next
// lesson without teleporting has passed this one, and its signs go with it.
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

    // The teleport's sign stands in the aim's place.
    bool teleportSignShown = false;
};
