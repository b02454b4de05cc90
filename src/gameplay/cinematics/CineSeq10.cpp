#include "gameplay/cinematics/CineSeq10.h"

#include "core/World.h"
#include "core/entity/Entity.h"
#include "core/script/LuaManager.h"
#include "core/sound/SoundSystem.h"
#include "graphics/camera/CameraSystem.h"

namespace {

constexpr int lastRail = 17;

}  // namespace

CineSeq10::CineSeq10(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("CineSeq10", {{"namesOnStones", action(&CineSeq10::namesOnStones)},
                             {"finalCredits", action(&CineSeq10::finalCredits)},
                             {"die", action(&CineSeq10::die)}});
    // The birth's trigger cannot fire again.
    if (Entity* trigger = findNamed("trigger001", "the birth's trigger held off")) trigger->active = false;
    if (Entity* hidden = player("the player hidden")) hidden->active = false;
    CameraSystem& cameras = CameraSystem::getInstance();
    for (int rail = 8; rail <= lastRail; ++rail) cameras.addCamToQueue(rail);
    // The end music that the courtyard's door started plays on; only without it does it start
    // here.
    SoundSystem& sound = SoundSystem::getInstance();
    SoundInstance* credits = sound.findSoundInstance("credits");
    if (credits && credits->playing)
        credits->targetVolume = 0.75f;
    else
        sound.playMusic("credits", "data/music/credits.mp3", "credits", 0.0f, 0.75f, false);
    World::getInstance()->cemeteryTrigger = false;
}

int CineSeq10::namesOnStones() {
    CameraSystem& cameras = CameraSystem::getInstance();
    if (cameras.getCurrentRailId() != lastRail) return RUNNING;
    cameras.toggleLetterbox();
    cameras.setLetterboxLocked(true);
    // The last rail stops on its last pose instead of handing back to the gameplay camera.
    cameras.setPauseAfterRail(true);
    cameras.startCredits();
    return DONE;
}

int CineSeq10::finalCredits() {
    CameraSystem& cameras = CameraSystem::getInstance();
    if (cameras.getCurrentRailId() == lastRail) return RUNNING;
    // The last line is a stream on the voices' channel.
    SoundSystem::getInstance().playMusic("ill_be_waiting", "data/sfx/voices/goddess/15_ill be waiting_EDITED.ogg",
                                         "goddess", 0.7f, 0.7f, false);
    showSubtitle("st15", 3.0f);
    cameras.setLetterboxLocked(false);
    LuaManager::getInstance()->runString("trigger001()");
    return DONE;
}
