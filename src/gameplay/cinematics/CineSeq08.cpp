/*
 * Plays a scene at a door and asks for the next level about 9 s later. The waits run 4 s, 4 s from
 * the base's openDoor(), then 1 s, each set by the step before. The last step does two jobs, the
 * level request and the entity's deletion.
 */
#include "gameplay/cinematics/CineSeq08.h"

#include "core/World.h"
#include "core/sound/SoundSystem.h"
#include "graphics/camera/CameraSystem.h"

CineSeq08::CineSeq08(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq08", {{"openDoor", action(&CineSeq08::openDoor)},
                             {"fadeOut", action(&CineSeq08::fadeOut)},
                             {"die", action(&CineSeq08::loadCourtyardAndDie)}});
    CameraSystem::getInstance().addCamToQueue(3);
    startWait(4.0f);
    changePlayerState("doorCG");
    playDoorSound();
}

int CineSeq08::fadeOut() {
    return unguardedStep(
        [] {
            SoundSystem::getInstance().stopAll(true);
            playVoice("last_war", "13_the last_EDITED.ogg");
            showSubtitle("st13", -1.0f);
            CameraSystem::getInstance().setLoadingScreen(true);
        },
        1.0f);
}

int CineSeq08::loadCourtyardAndDie() {
    const int result = unguardedStep(
        [] {
            World::getInstance()->requestLevel("patio");
            CameraSystem::getInstance().clearSubtitle();
        },
        noWait);
    // RUNNING must be passed on while the wait lasts, or the entity would go before the level is
    // asked for.
    return result == DONE ? die() : result;
}
