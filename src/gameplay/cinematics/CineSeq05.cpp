/*
 * Plays a scene at a door that ends in a change of level. The constructor starts the camera, the
 * player's door state and the first wait; each step then sets the wait that the next one counts.
 * The waits are 4.5 s, 4 s and 1 s, so the level is asked for after about 9.5 s.
 */
#include "gameplay/cinematics/CineSeq05.h"

#include "core/World.h"
#include "core/sound/SoundSystem.h"
#include "graphics/camera/CameraSystem.h"

CineSeq05::CineSeq05(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq05", {{"openDoor", action(&CineSeq05::openDoor)},
                             {"fadeOut", action(&CineSeq05::fadeOut)},
                             {"aldeaLoaded", action(&CineSeq05::aldeaLoaded)},
                             {"die", action(&CineSeq05::die)}});
    CameraSystem::getInstance().addCamToQueue(7);
    startWait(4.5f);
    changePlayerState("doorCG");
    playDoorSound();
}

int CineSeq05::fadeOut() {
    return unguardedStep(
        [] {
            // Comes before playVoice() so that it cannot silence the line started next.
            SoundSystem::getInstance().stopAll(true);
            playVoice("2nd_chance", "10_i give_EDITED.ogg");
            showSubtitle("st9", -1.0f);
            CameraSystem::getInstance().setLoadingScreen(true);
        },
        1.0f);
}

int CineSeq05::aldeaLoaded() {
    return unguardedStep(
        [] {
            World::getInstance()->requestLevel("aldea");
            CameraSystem::getInstance().clearSubtitle();
        },
        noWait);
}
