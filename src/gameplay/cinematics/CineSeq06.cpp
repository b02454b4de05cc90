/*
 * Holds the player at a fixed place while camera rail 1 runs. The constructor takes the cinematic
 * hold and the player lock, camera5() polls the rail, and freeAndDie() gives both back before it
 * queues the entity's deletion.
 */
#include "gameplay/cinematics/CineSeq06.h"

#include "core/script/LuaHelper.h"
#include "graphics/camera/CameraSystem.h"

CineSeq06::CineSeq06(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq06", {{"camera5", action(&CineSeq06::camera5)}, {"die", action(&CineSeq06::freeAndDie)}});
    CameraSystem::getInstance().addCamToQueue(1);
    setCinematicHold(true);
    LuaHelper script;
    script.setPlayerPos("rc001");
    lockPlayer(true);
    script.updatePlayerRespawn("r001");
}

int CineSeq06::camera5() { return CameraSystem::getInstance().getCurrentRailId() == 1 ? RUNNING : DONE; }

int CineSeq06::freeAndDie() {
    lockPlayer(false);
    setCinematicHold(false);
    return die();
}
