/*
 * Plays the scene at the last door, with music that carries on through it. The waits are 17 s, 3 s
 * and 7 s, and the "credits" sound is led by its target volume: 0.75, then 0.5 under the voice,
 * then 0.1 near the end. The last step sets cemeteryTrigger before it requests the level, and
 * CineSeq10 clears that flag when it starts.
 */
#include "gameplay/cinematics/CineSeq09.h"

#include "core/World.h"
#include "core/sound/SoundSystem.h"
#include "graphics/camera/CameraSystem.h"

CineSeq09::CineSeq09(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq09", {{"openDoor", action(&CineSeq09::openDoor)},
                             {"fadeOut", action(&CineSeq09::fadeOut)},
                             {"die", action(&CineSeq09::loadCemeteryAndDie)}});
    loadingShown = false;
    CameraSystem::getInstance().addCamToQueue(1);
    startWait(17.0f);
    changePlayerState("doorCG");
    playDoorSound();
    SoundSystem& sound = SoundSystem::getInstance();
    sound.stopSound("patio", false, false);
    sound.playMusic("credits", "data/music/credits.mp3", "credits", 0.0f, 0.75f, false);
}

int CineSeq09::openDoor() {
    // Hides the base's openDoor(), whose next wait is 4 s instead of 3 s.
    return unguardedStep([] { CameraSystem::getInstance().toggleFadeToBlack(); }, 3.0f);
}

int CineSeq09::fadeOut() {
    return unguardedStep(
        [this] {
            SoundSystem::getInstance().stopAll(false);
            playVoice("just_the_beginning", "14_this is just_EDITED.ogg", 1.0f);
            showSubtitle("st14", -1.0f);
            // The end music stays, at half its volume.
            setTargetVolume("credits", 0.5f);
            loadingShown = false;
        },
        7.0f);
}

int CineSeq09::loadCemeteryAndDie() {
    CameraSystem& cameras = CameraSystem::getInstance();
    // The timer stays at 5 s or more for the rest of the wait, so the flag keeps these effects to
    // a single frame.
    if (stepTimer >= 5.0f && !loadingShown) {
        World::getInstance()->cemeteryTrigger = true;
        cameras.setLoadingScreen(true);
        loadingShown = true;
        setTargetVolume("credits", 0.1f);
        cameras.clearSubtitle();
    }
    stepTimer += frameSeconds();
    if (stepTimer < waitTime) return RUNNING;
    waitTime = noWait;
    World::getInstance()->requestLevel("cementerio");
    return die();
}
