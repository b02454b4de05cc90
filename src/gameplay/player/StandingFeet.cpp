/*
 * Measures where a standing player's feet would be, in two independent steps. floorOnTheBody sends
 * a vertical ray through one collision object and picks a floor point with its unit normal;
 * feetStandingOn takes such a pair and works out the feet from the player's capsule. Both report
 * failure by returning false and then leave their outputs unwritten.
 */
#include "gameplay/player/StandingFeet.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"

bool feetStandingOn(const btVector3& floorPoint, const btVector3& floorNormal, btVector3& feet) {
    Entity* player = World::getInstance()->player;
    auto* character = player ? EntityManager::getInstance().getComponent<CharacterControllerComponent>(player) : nullptr;
    const btCollisionShape* shape =
        character && character->controller ? character->controller->getGhostObject()->getCollisionShape() : nullptr;
    // The shape type must be checked before the cast below, and a normal with y of 0 or less would
    // spoil the division.
    if (!shape || shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE || floorNormal.y() <= 0.0f) return false;
    const auto* body = static_cast<const btCapsuleShape*>(shape);
    // With radius 0.3 and half height 0.5 the middle stands 0.8 over level ground; where the
    // normal's y is 0.8 it stands 0.3 / 0.8 + 0.5 = 0.875 over the point.
    const float standing = body->getRadius() / floorNormal.y() + body->getHalfHeight();
    feet = btVector3(floorPoint.x(), floorPoint.y() + standing - ShadowActionsComponent::feetBelowPosition, floorPoint.z());
    return true;
}

bool floorOnTheBody(btCollisionObject& body, const btVector3& drawn, float reach, btVector3& floor, btVector3& normal) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
    // Starting 1 above both the box's top and the drawn point keeps the start outside the body.
    const btVector3 from(drawn.x(), std::max(hi.y(), drawn.y()) + 1.0f, drawn.z());
    const btVector3 to(drawn.x(), drawn.y() - 1.0f, drawn.z());
    // All hits are needed, because the first one down may lie beyond the reach.
    btCollisionWorld::AllHitsRayResultCallback hits(from, to);
    btTransform start, end;
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    btCollisionWorld::rayTestSingle(start, end, &body, body.getCollisionShape(), body.getWorldTransform(), hits);
    bool found = false;
    for (int i = 0; i < hits.m_hitPointWorld.size(); ++i) {
        const btVector3& point = hits.m_hitPointWorld[i];
        // With drawn at height 2 and reach 0.5, hits at 4, 2.3 and 1.5 leave 2.3. The old floor is
        // compared only once one has been found, so the caller need not set it.
        if (point.y() > drawn.y() + reach || (found && point.y() <= floor.y())) continue;
        floor = point;
        normal = hits.m_hitNormalWorld[i].normalized();
        found = true;
    }
    return found;
}
