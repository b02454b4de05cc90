// The steps of some transitions that are more than an animation change: the recharge, the
// special vision switched on and off, the teleport's flight and arrival, the leaving of a wall,
// the end of a kill and the door.
#include <algorithm>
#include <cmath>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/render/ModelComponent.h"

namespace {

CharacterControllerComponent* characterOf(Entity* entity) {
    return entity ? EntityManager::getInstance().getComponent<CharacterControllerComponent>(entity) : nullptr;
}

}  // namespace

void AUTPlayer::startRecharge() {
    if (animation) {
        animation->fadeOutLookAt(0.2f);
        animation->executeAction("recharge", 0.5f, 0.5f, 1.0f, false);
    }
    SoundSystem::getInstance().play2D("recharge", "data/sfx/recargar_shadow.ogg", "shadow_sfx", 0.7f, 0.7f, false);
}

void AUTPlayer::startSpecialVision() {
    const btVector3 at = transform ? *transform->getPosition() : btVector3(0, 0, 0);
    const btVector3 still(0, 0, 0);
    SoundSystem::getInstance().play3D("special_vision", "data/sfx/specialvision1.wav", "special_vision", &at, &still,
                                      false, 0.5f, 0.5f, -1.0f, 10000.0f);
    World::getInstance()->toggleSpecialVision();
}

void AUTPlayer::endSpecialVision() {
    SoundSystem::getInstance().stopSound("special_vision", false, false);
    World::getInstance()->toggleSpecialVision();
}

void AUTPlayer::hideForFlight() { setModelShown(owner, false); }

void AUTPlayer::arriveOnFloor() {
    EntityManager& entities = EntityManager::getInstance();
    // The stele rises where the player lands and plays its arrival with the player.
    if (auto* steleTransform = entities.getComponent<TransformComponent>(stele)) {
        if (transform) *steleTransform->local = *transform->local;
        steleTransform->moveLocal(btVector3(0.0f, 0.5f, 0.0f));
    }
    if (auto* steleAnimation = entities.getComponent<AnimationComponent>(stele))
        steleAnimation->executeAction("stop_teleport", 0.0f, 0.0f, 1.0f, false);
    if (auto* steleModel = entities.getComponent<ModelComponent>(stele)) {
        steleModel->enabled = true;
        steleModel->tint.w = 1.0f;
    }
    setModelShown(owner, true);
}

void AUTPlayer::endArrival() { setModelShown(stele, false); }

void AUTPlayer::leaveWall() {
    if (shadowActions) shadowActions->finishTeleport();
    setModelShown(owner, true);
    if (transform && shadowActions) {
        // Facing away from the wall: the front turned onto the wall's horizontal normal.
        btVector3 front;
        transform->getFrontFlipX(front);
        btVector3 normal = shadowActions->targetNormal;
        normal.setY(0.0f);
        normal.setW(0.0f);
        if (!normal.isZero()) normal.normalize();
        btVector3 axis = front.cross(normal);
        const float lengths = front.length() * normal.length();
        if (lengths > 0.0f && !axis.isZero() && !std::isnan(axis.x() + axis.y() + axis.z())) {
            axis.normalize();
            const float cosine = std::clamp(front.dot(normal) / lengths, -1.0f, 1.0f);
            transform->rotate(axis, std::acos(cosine));
        }
        transform->setPosition(shadowActions->destination);
    }
    if (animation && animation->isActionOn("teleport")) animation->removeAction("teleport", 0.0f);
}

void AUTPlayer::returnFromKill() {
    // Whatever the kill and whether its shots came, the player stands in the world again.
    if (CharacterControllerComponent* character = characterOf(owner)) character->addToWorld();
}

void AUTPlayer::endKill() {
    EntityManager& entities = EntityManager::getInstance();
    if (auto* snakeModel = entities.getComponent<ModelComponent>(snake))
        if (snakeModel->enabled) {
            snakeModel->enabled = false;
            BTSystem::getInstance().disableEnemy(killTarget);
            killTarget = nullptr;
        }
    World::getInstance()->toggleKillCamera();
}

void AUTPlayer::enterDoor() {
    stopMovement();
    Entity* door = EntityManager::getInstance().findEntityByName("door");
    auto* doorTransform = door ? EntityManager::getInstance().getComponent<TransformComponent>(door) : nullptr;
    // Without a door the player stays where it stands, in the world, and only plays its part.
    if (doorTransform && transform) {
        *transform->local = *doorTransform->local;
        transform->moveLocal(btVector3(-0.2f, 0.0f, -3.7f));
    }
    if (animation) {
        animation->fadeOutLookAt(0.0f);
        animation->fadeOutArmIk(0.0f);
        animation->fadeOutAllActions(0.0f);
        animation->clearAllCycles(0.0f);
        animation->executeAction("open", 0.0f, 0.5f, 1.0f, false);
        animation->blendCycle("idle_cg", 1.0f, 0.5f);
    }
    if (!doorTransform) return;
    if (auto* doorAnimation = EntityManager::getInstance().getComponent<AnimationComponent>(door))
        doorAnimation->executeAction("open", 0.0f, 0.0f, 1.0f, true);
    if (CharacterControllerComponent* character = characterOf(owner)) character->removeFromWorld();
}
