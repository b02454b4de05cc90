/*
 * Runs one movement step in a fixed order: read the input, choose and ease the speed, build a
 * direction from the camera's axes, hand the walk to the character controller, then turn the
 * player. The speed and the walk are updated even without a direction, so a stop is eased as well.
 * setPlayer must run first, as update does nothing without a player.
 */
#include "gameplay/player/PlayerLocomotion.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "gameplay/player/GameplayCamera.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/character/AnimationComponent.h"

namespace {

// Squared radius of the footfalls of a run.
constexpr float runNoiseRadiusSq = 4.0f;

}  // namespace

PlayerLocomotion& PlayerLocomotion::getInstance() {
    static PlayerLocomotion instance;
    return instance;
}

// The controller is looked up once here and kept, so this must be called again whenever the player
// changes.
void PlayerLocomotion::setPlayer(Entity* newPlayer) {
    player = newPlayer;
    controller = newPlayer ? EntityManager::getInstance().getComponent<CharacterControllerComponent>(newPlayer) : nullptr;
}

bool PlayerLocomotion::update(float dt, bool turn, bool allowRun, bool readInput) {
    if (!player) return false;
    EntityManager& entities = EntityManager::getInstance();
    InputManager* input = InputManager::getInstance();
    float x = 0.0f, y = 0.0f;
    if (readInput) {
        x = input->getMoveX();
        y = input->getMoveY();
    }

    if (allowRun) {
        if (input->isRunHeld()) {
            targetSpeed = runSpeed;
            if (auto* life = entities.getComponent<PlayerControllerComponent>(player)) life->noiseRadiusSq = runNoiseRadiusSq;
        } else {
            targetSpeed = walkSpeed;
        }
    } else {
        targetSpeed = input->isDown(2) ? aimSpeed : walkSpeed;
    }
    // Each step keeps 97% of the old speed, whatever dt is: from 0.025 toward 0.08 the first step
    // gives 0.0024 + 0.02425 = 0.02665.
    if (currentSpeed != targetSpeed) currentSpeed = targetSpeed * 0.03f + currentSpeed * 0.97f;

    // Forward input follows the camera's view flattened to the ground: its height is not used.
    btVector3 direction(0, 0, 0);
    if (Camera* camera = gameplayCamera()) {
        const Vector4 left = camera->getLeft(), forward = camera->getForward();
        direction.setValue(forward.x * y - left.x * x, -left.y * x, forward.z * y - left.z * x);
    }
    // Normalising a zero vector would divide by zero, hence the test. It also makes diagonal input
    // no faster than straight input.
    const bool moving = !direction.isZero();
    if (moving) direction.normalize();

    if (controller) {
        // The height of the direction is dropped without normalising again.
        controller->targetWalkDirection.setValue(direction.x(), 0, direction.z());
        controller->smoothWalkDirection();
        if (controller->controller) controller->controller->setWalkDirection(controller->walkDirection * currentSpeed);
    }
    // Returns only after the controller has been given its walk, so releasing the input lets the
    // walk ease out instead of leaving the last one in force.
    if (!moving) return false;

    if (turn)
        if (auto* transform = entities.getComponent<TransformComponent>(player)) {
            float yaw = 0.0f;
            transform->turnTowardDirectionWithYaw(direction, turnRate * dt, &yaw);
            if (auto* animation = entities.getComponent<AnimationComponent>(player)) animation->playTurnAroundWithLegs(yaw);
        }
    return true;
}
