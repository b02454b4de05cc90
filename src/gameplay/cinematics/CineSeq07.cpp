/*
 * Locks the player for the length of camera rail 2 and swaps sign t007 for t013; camera6() polls
 * the rail, and freeAndDie() lifts the lock.
 */
#include "gameplay/cinematics/CineSeq07.h"

#include "graphics/camera/CameraSystem.h"

CineSeq07::CineSeq07(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq07", {{"camera6", action(&CineSeq07::camera6)}, {"die", action(&CineSeq07::freeAndDie)}});
    CameraSystem::getInstance().addCamToQueue(2);
    lockPlayer(true);
    hideSign("t007");
    showSign("t013");
}

int CineSeq07::camera6() { return CameraSystem::getInstance().getCurrentRailId() == 2 ? RUNNING : DONE; }

int CineSeq07::freeAndDie() {
    lockPlayer(false);
    return die();
}
