/*
 * Plays the opening of the game as steps run in the order of the buildSteps list. The constructor
 * locks and deactivates the player and queues two camera rails, paused. cineCam1 waits for the
 * start input, lets the rail run and wakes the player once rail 1 is no longer current;
 * playerBirth waits for rail 2 to pass, then speaks and gives control back. A step that returns
 * RUNNING is called again, so started and logoShown keep its one-time work from repeating.
 */
#include "gameplay/cinematics/CineSeq01.h"

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/ParticleEffectComponent.h"

namespace {

constexpr int teleportAction = 9;
constexpr int enterKey = 13;

Vector3 playerPosition(Entity* player) {
    auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(player);
    // A player without a transform yields the origin, so the callers can place their effects
    // without a check of their own.
    if (!transform) return Vector3(0, 0, 0);
    const btVector3& at = *transform->getPosition();
    return Vector3(at.x(), at.y(), at.z());
}

}  // namespace

CineSeq01::CineSeq01(Entity* sequenceEntity) : CinematicSequence(sequenceEntity) {
    buildSteps("cineSeq01", {{"cineCam1", action(&CineSeq01::cineCam1)},
                             {"playerBirth", action(&CineSeq01::playerBirth)},
                             {"die", action(&CineSeq01::die)}});
    World& world = *World::getInstance();
    world.lockCameraForIntro();
    lockPlayer(true);
    if (Entity* born = player("the player held before the birth")) {
        if (auto* controller = EntityManager::getInstance().getComponent<PlayerControllerComponent>(born)) {
            // With regeneration off the life does not climb back from 0.1. This sequence leaves it
            // off; CineSeq02 turns it on again in goddessGivesPowers.
            controller->regenerationEnabled = false;
            controller->life = 0.1f;
        }
        born->active = false;
    }
    CameraSystem& cameras = CameraSystem::getInstance();
    cameras.setRailPaused(true);
    cameras.addCamToQueue(1);
    cameras.addCamToQueue(2);
}

int CineSeq01::cineCam1() {
    CameraSystem& cameras = CameraSystem::getInstance();
    // The title comes up once the fade-in from black is over, unless the player has started the
    // intro already: it would stay over the whole level, for nothing takes it down after the start.
    if (cameras.getFadeAlpha() == 0.0f && !logoShown && !started) {
        // When the start input arrives in the same call in which the fade ends, the title is put
        // up here and taken down again further on in that call.
        cameras.setTitleLogoShown(true);
        logoShown = true;
    }
    InputManager& input = *InputManager::getInstance();
    if (!started && (input.wasPressed(teleportAction) || input.isKeyPressedRepeat(enterKey))) {
        SoundSystem::getInstance().playMusic("intro", "data/music/intro.mp3", "intro", 0.0f, 0.5f, false);
        cameras.setRailPaused(false);
        if (Entity* born = player("the shadow at the birth")) {
            // A volume under the player that shrinks slowly and then dissolves.
            Entity* shadow = EntityFactory::getInstance().createShadow(playerPosition(born), Vector3(0, 1, 0), 0);
            if (auto* volume = EntityManager::getInstance().getComponent<ShadowComponent>(shadow)) {
                volume->radius = 2.5f;
                volume->stopGrowing();
            }
        }
        started = true;
        cameras.setTitleLogoShown(false);
    }
    // The birth needs both the start input and a current rail other than 1. If no player is found
    // the step still ends, with birthEffectId left at -1.
    if (started && cameras.getCurrentRailId() != 1) {
        if (Entity* born = player("the birth")) {
            born->active = true;
            if (AUTPlayer* automaton = playerAutomaton("the birth")) automaton->beginReborn();
            const Vector3 at = playerPosition(born);
            Entity* effect = EntityFactory::getInstance().createParticleEffect(
                Vector3(at.x, at.y - 0.6f, at.z), 7, nullptr, Vector3(0, 0, 0), Vector3(0, 0, 0));
            // The next step needs the effect to stop its emission, and looks it up by this id
            // because the entity may be gone by then.
            birthEffectId = effect->id;
        }
        return DONE;
    }
    return RUNNING;
}

int CineSeq01::playerBirth() {
    // Rail 2 alone holds this step back: with any other rail current, the voice, the sign and the
    // unlocking go ahead at once.
    if (CameraSystem::getInstance().getCurrentRailId() == 2) return RUNNING;
    if (Entity* effect = EntityManager::getInstance().getEntityById(birthEffectId))
        if (auto* particles = EntityManager::getInstance().getComponent<ParticleEffectComponent>(effect))
            particles->stopEmitting();
    playVoice("come_closer", "1_come_EDITED.ogg");
    showSubtitle("st1", 3.0f);
    showSign("t001");
    // Ends the lock taken in the constructor. Until this point the player is active and being
    // reborn, but still locked.
    lockPlayer(false);
    CameraSystem::getInstance().setIntroLock(false);
    return DONE;
}
