/*
 * Casts one ray through the physics world and copies out the closest hit; hit is left unwritten
 * when the result is false.
 */
#include "graphics/camera/CameraRay.h"

#include "core/physics/PhysicsSystem.h"

bool castCameraRay(const Vector3& from, const Vector3& to, Vector3& hit) {
    const btVector3 start(from.x, from.y, from.z), end(to.x, to.y, to.z);
    // A zero-length ray has nothing to meet.
    if (start == end) return false;
    btCollisionWorld::ClosestRayResultCallback closest(start, end);
    // Group and mask must be set before rayTest, which uses them to choose the objects it reports
    // to the callback.
    closest.m_collisionFilterGroup = PhysicsSystem::rayGroup;
    closest.m_collisionFilterMask = PhysicsSystem::movementRayMask;
    PhysicsSystem::getInstance().getWorld()->rayTest(start, end, closest);
    if (!closest.hasHit()) return false;
    hit = Vector3(closest.m_hitPointWorld.x(), closest.m_hitPointWorld.y(), closest.m_hitPointWorld.z());
    return true;
}
