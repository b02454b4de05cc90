#include "core/physics/CharacterControllerComponent.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>

#include "core/physics/PhysicsSystem.h"

CharacterControllerComponent::CharacterControllerComponent(Entity* owner, btKinematicCharacterController* controller)
    : Component(owner), controller(controller) {
    PhysicsSystem::getInstance().registerComponent(this);
}

CharacterControllerComponent::~CharacterControllerComponent() {
    // Also without a controller: a clear must not find the component after it is gone.
    if (registered_) PhysicsSystem::getInstance().releaseCharacter(this);
}

void CharacterControllerComponent::reset() {
    walkDirection.setValue(0, 0, 0);
    targetWalkDirection.setValue(0, 0, 0);
}

void CharacterControllerComponent::addToWorld() {
    if (!controller) return;
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    btPairCachingGhostObject* ghost = controller->getGhostObject();
    // Adding an object twice would leave two broadphase entries for it and free it twice at
    // the next clear.
    if (physics.isInWorld(ghost)) return;
    physics.getWorld()->addCollisionObject(ghost, PhysicsSystem::characterGroup, -1);
    physics.getWorld()->addAction(controller);
}

void CharacterControllerComponent::removeFromWorld() {
    if (!controller) return;
    btDiscreteDynamicsWorld* world = PhysicsSystem::getInstance().getWorld();
    world->removeCollisionObject(controller->getGhostObject());
    world->removeAction(controller);
}

void CharacterControllerComponent::smoothWalkDirection() {
    for (int axis = 0; axis < 3; ++axis) {
        btScalar current = walkDirection[axis];
        btScalar target = targetWalkDirection[axis];
        if (current != target) walkDirection[axis] = current + 0.1f * (target - current);
    }
}
