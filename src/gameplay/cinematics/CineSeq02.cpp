/*
 * Runs the goddess's first lesson as a chain of timed steps followed by one that reacts to input.
 * The constructor holds and locks the player, queues three camera rails and starts a wait; the
 * steps up to audio3 each do their work once and set the wait before the next. goddessGivesPowers
 * releases the player, and tutorialTeleport then polls the aim and teleport actions until the
 * teleport is made or CineSeq03 has begun. Sounds and signs are addressed by name, so several
 * calls here act on ones that CineSeq01 started.
 */
#include "gameplay/cinematics/CineSeq02.h"

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/input/InputManager.h"
#include "core/script/LuaHelper.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/cinematics/CineSeq03.h"
#include "gameplay/cinematics/GoddessRequests.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightManager.h"
#include "graphics/render/ModelComponent.h"

namespace {

constexpr int aimAction = 2;
constexpr int teleportAction = 9;

void setRegeneration(bool enabled) {
    Entity* player = World::getInstance()->player;
    // Without a player or its controller nothing changes.
    if (!player) return;
    if (auto* controller = EntityManager::getInstance().getComponent<PlayerControllerComponent>(player))
        controller->regenerationEnabled = enabled;
}

}  // namespace

CineSeq02::CineSeq02(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    using T = CineSeq02;
    buildSteps("cineSeq02", {{"lightsOff", action(&T::lightsOff)},
                             {"goddessAppears", action(&T::goddessAppears)},
                             {"shadowRecharges", action(&T::shadowRecharges)},
                             {"goddessGivesPowers", action(&T::goddessGivesPowers)},
                             {"audio3", action(&T::audio3)},
                             {"tutorialTeleport", action(&T::tutorialTeleport)},
                             {"die", action(&T::die)}});
    goddess = goddess_requests::find("cineSeq02");
    setCinematicHold(true);
    // This sign was put up by CineSeq01 at the end of the birth.
    hideSign("t001");
    CameraSystem& cameras = CameraSystem::getInstance();
    // These rail numbers, 3, 4 and 5, come back in the same order as the second argument of the
    // three timedStep calls.
    cameras.addCamToQueue(3);
    cameras.addCamToQueue(4);
    cameras.addCamToQueue(5);
    LuaHelper().setPlayerPos("rc001");
    lockPlayer(true);
    // Delays the first step, lightsOff, by 12 seconds. Later waits come from the seconds each step
    // passes on, such as the 1.0 that lightsOff leaves for goddessAppears.
    startWait(12.0f);
    goddess_requests::requestBirth(goddess);
    SoundSystem::getInstance().play2D("crow_fly_to_place", "data/sfx/ravendiosa.ogg", "goddess", 0.7f, 0.7f, false);
}

int CineSeq02::lightsOff() {
    return timedStep(
        [] {
            SoundSystem::getInstance().play2D("putoff", "data/sfx/apagar_antorcha.ogg", "goddess", 0.7f, 0.7f, false);
            LightManager& lights = LightManager::getInstance();
            lights.putOutTorch("point light025", "fire_008", "fire_014", "volume_light022", 1.0f);
            lights.putOutTorch("point light026", "fire_007", "fire_013", "volume_light023", 1.0f);
            // Both lanterns drop their lit glass, so the put-out glass behind it shows.
            for (const char* name : {"assets002_", "farol_01"})
                if (Entity* lantern = findNamed(name, "the lantern's lit glass"))
                    if (auto* model = EntityManager::getInstance().getComponent<ModelComponent>(lantern))
                        model->removeMaterialByTexture("farol_d");
        },
        3, 1.0f);
}

int CineSeq02::goddessAppears() {
    return timedStep(
        [] {
            // Lowers the music that CineSeq01 started under this name from 0.5, to leave room for
            // the voice.
            setTargetVolume("intro", 0.25f);
            fadeOut("come_closer");
            playVoice("reincarnated", "2_rencarnated_EDITED.ogg");
            showSubtitle("st2", 9.0f);
        },
        4, 1.0f);
}

int CineSeq02::shadowRecharges() {
    return unguardedStep(
        [this] {
            changePlayerState("crouchRecharge");
            goddess_requests::requestGivePowers(goddess);
        },
        3.0f);
}

int CineSeq02::goddessGivesPowers() {
    return timedStep(
        [] {
            fadeOut("reincarnated");
            playVoice("control", "3_you can now control_EDITED.ogg");
            showSubtitle("st3", 6.0f);
        },
        5, 3.0f,
        [] {
            // Gives back what was taken away: the hold and the lock from this constructor, and the
            // regeneration that CineSeq01 switched off at the birth.
            setCinematicHold(false);
            lockPlayer(false);
            setRegeneration(true);
        });
}

int CineSeq02::audio3() {
    return unguardedStep(
        [this] {
            goddess_requests::requestChangePlace(goddess);
            showSign("t002");
        },
        noWait);
}

int CineSeq02::tutorialTeleport() {
    // Tested before the input, so the next lesson ends this one even while the aim is held. Either
    // sign may be up at that moment, so both are hidden.
    if (CineSeq03::isRunning()) {
        hideSign("t002");
        hideSign("t003");
        return DONE;
    }
    InputManager& input = *InputManager::getInstance();
    const bool aiming = input.isDown(aimAction);
    // The signs are swapped on a change of the aim, not on every call. At first both values are
    // false and the sign from audio3 stays; when the aim goes down true differs from false, the
    // teleport's sign replaces it, and nothing more happens until the aim is let go.
    if (aiming != teleportSignShown) {
        if (aiming) {
            hideSign("t002");
            showSign("t003");
        } else {
            showSign("t002");
            hideSign("t003");
        }
        teleportSignShown = aiming;
    }
    // The teleport counts only while the aim is held in the same call. This way out leaves t003
    // up; CineSeq03 hides it in its constructor, and CineSeq04 when its lesson starts.
    return aiming && input.wasPressed(teleportAction) ? DONE : RUNNING;
}
