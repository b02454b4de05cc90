#include "gameplay/player/StandingFeet.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"

bool feetStandingOn(const btVector3& floorPoint, const btVector3& floorNormal, btVector3& feet) {
    Entity* player = World::getInstance()->player;
    auto* character = player ? EntityManager::getInstance().getComponent<CharacterControllerComponent>(player) : nullptr;
    const btCollisionShape* shape =
        character && character->controller ? character->controller->getGhostObject()->getCollisionShape() : nullptr;
    if (!shape || shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE || floorNormal.y() <= 0.0f) return false;
    const auto* body = static_cast<const btCapsuleShape*>(shape);
    const float standing = body->getRadius() / floorNormal.y() + body->getHalfHeight();
    feet = btVector3(floorPoint.x(), floorPoint.y() + standing - ShadowActionsComponent::feetBelowPosition, floorPoint.z());
    return true;
}
