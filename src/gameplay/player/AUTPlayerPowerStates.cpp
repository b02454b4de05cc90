// The player's power states: the aiming stance with the shadow and teleport powers, growing a
// shadow volume, the teleport and the wall it may end on.
#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/render/ModelComponent.h"

namespace {

constexpr int shadowAction = 0, aimAction = 2, teleportAction = 9;

// The name goes into the play3D call twice, and a looping sound started here plays on until
// something stops it by that name, as creatingShadow does with "create_shadow".
void play3DAt(const char* name, const char* file, const btVector3& at, bool loop) {
    const btVector3 still(0, 0, 0);
    SoundSystem::getInstance().play3D(name, file, name, &at, &still, loop, 1.0f, 1.0f, -1.0f, 10000.0f);
}

}  // namespace

void AUTPlayer::playFailure() {
    SoundSystem::getInstance().play2D("error_shadow", "data/sfx/spell_fail.ogg", "error_shadow", 1.0f, 1.0f, false);
}

// The checks run in order of priority (locked input, movement, released aim, powers) and each
// change of state returns, so a power is never used in an update that has already left the stance.
void AUTPlayer::idleShadow(float dt) {
    if (inputLocked) {
        aimOff();
        changeState("idleBasic");
        return;
    }
    shadowActions->updateVisibility(dt);
    shadowActions->updateAim(dt, false);
    // The aim turns the player, not the walk.
    if (isMoving(dt, false, false, true)) {
        changeState("movingShadow");
        return;
    }
    if (!input->isDown(aimAction)) {
        aimOff();
        changeState("idleBasic");
        return;
    }
    useShadowPower();
}

void AUTPlayer::movingShadow(float dt) {
    if (inputLocked) {
        aimOff();
        // The transition table has no pair from movingShadow to idleBasic, so a locked input
        // leaves in two updates: idleShadow first, whose own lock check then goes on to idleBasic.
        changeState("idleShadow");
        return;
    }
    shadowActions->updateVisibility(dt);
    shadowActions->updateAim(dt, false);
    // Standing still is tested before the aim button. A player who stops and releases the aim in
    // the same update passes through idleShadow and leaves the stance at the next one.
    if (!isMoving(dt, false, false, true)) {
        changeState("idleShadow");
        return;
    }
    if (!input->isDown(aimAction)) {
        aimOff();
        changeState("walk");
        return;
    }
    useShadowPower();
}

// Shared by both aiming states. The life for a power is paid here, once, before the state changes.
// A refused shadow plays the failure sound and still lets a teleport press in the same update be
// tried.
void AUTPlayer::useShadowPower() {
    const btVector3 at = transform ? *transform->getPosition() : btVector3(0, 0, 0);
    if (input->wasPressed(shadowAction)) {
        if (playerController->canCreateShadow() && shadowActions->canCreateShadow()) {
            playerController->changeLife(-playerController->createShadowThreshold);
            play3DAt("create_shadow", "data/sfx/s1crea.ogg", at, true);
            // A shadow begun in this update is all it does: a teleport now would leave the
            // growing volume and its sound behind.
            changeState("creatingShadow");
            return;
        }
        playFailure();
    }
    if (input->wasPressed(teleportAction)) {
        if (shadowActions->canTeleport()) {
            playerController->changeLife(-playerController->teleportThreshold);
            aimOff();
            changeState("accelerateTeleport");
            SoundSystem::getInstance().play2D("player_teleport", "data/sfx/teleport.wav", "player_teleport", 1.0f, 1.0f,
                                              false);
        } else {
            playFailure();
        }
    }
}

void AUTPlayer::creatingShadow(float dt) {
    shadowActions->updateVisibility(dt);
    // The answer is dropped, so moving does not take the player out of this state.
    isMoving(dt, false, false, false);
    if (input->isDown(shadowAction) && shadowActions->canSustainShadow()) {
        // The cost is taken per update and not scaled by dt: ten updates cost ten times
        // shadowCostPerStep, whatever their length.
        playerController->changeLife(-playerController->shadowCostPerStep);
        shadowActions->updateAim(dt, true);
        shadowActions->createShadow();
        return;
    }
    // The creation sound was started as a loop in useShadowPower, so it has to be stopped on this
    // way out or it would go on playing.
    SoundSystem::getInstance().stopSound("create_shadow", false, false);
    play3DAt("stop_shadow", "data/sfx/s1cola.ogg", transform ? *transform->getPosition() : btVector3(0, 0, 0), false);
    changeState("stopCreateShadow");
}

void AUTPlayer::stopCreateShadow(float dt) {
    shadowActions->updateVisibility(dt);
    shadowActions->updateAim(dt, true);
    shadowActions->releaseShadow();
    changeState("idleShadow");
}

void AUTPlayer::accelerateTeleport(float dt) {
    // The kind of landing is settled before the flight and kept in floorTarget, because
    // teleporting chooses the arrival state from it some updates later.
    floorTarget = ShadowActionsComponent::landsOnAFloor(shadowActions->targetNormal);
    if (auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(owner))
        character->removeFromWorld();
    shadowActions->visibility = ShadowActionsComponent::Teleporting;
    changeState("teleporting");
}

void AUTPlayer::teleporting(float dt) {
    // One step of the flight per update; the state holds until teleportStep returns true.
    if (!shadowActions->teleportStep()) return;
    shadowActions->wallPoint = shadowActions->target;
    changeState(floorTarget ? "brakeTeleport" : "blendedWall");
}

void AUTPlayer::brakeTeleport(float dt) {
    // Back in the world once, in the first update of the arrival.
    if (reachedFrame("stop_teleport", 0))
        if (auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(owner))
            character->addToWorld();
    if (animation->isActionAtFrame("stop_teleport", 20)) {
        shadowActions->visibility = ShadowActionsComponent::OnShadow;
        changeState("idleBasic");
        return;
    }
    // The stele starts at full alpha in arriveOnFloor and loses a thirtieth per update, so fifteen
    // updates take away half. Whatever is left at frame 20 disappears when endArrival hides the
    // model.
    if (auto* steleModel = EntityManager::getInstance().getComponent<ModelComponent>(stele))
        steleModel->addAlpha(-1.0f / 30.0f);
}

void AUTPlayer::blendedWall(float dt) {
    // Both outcomes below change the state, so this cost is paid once for an arrival on a wall.
    playerController->changeLife(-playerController->wallBlendCostPerStep);
    shadowActions->updateWallVisibility(dt);
    // Without a guard below the player stays one update on the wall.
    changeState(findAirKillTarget() ? "silentMurder" : "leavingShadowWall");
}

// Exists for the sake of the transition table, where the pair from this state to falling clears
// the "blending" cycle and starts the "falling" one.
void AUTPlayer::leavingShadowWall(float dt) { changeState("falling"); }
