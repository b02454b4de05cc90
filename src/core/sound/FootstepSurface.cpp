// The footstep-surface query: which surface lies straight below a transform.
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundSystem.h"

// Casts a ray from the transform's position down to y = -1000 and looks up the closest object hit
// in the table setFootstepSound fills.
std::string SoundSystem::getFootstepSound(TransformComponent* transform) {
    btCollisionWorld* world = PhysicsSystem::getInstance().getWorld();
    const btVector3& position = *transform->getPosition();
    btVector3 from(position.x(), position.y(), position.z());
    btVector3 to(position.x(), -1000.0f, position.z());
    btCollisionWorld::ClosestRayResultCallback closest(from, to);
    world->rayTest(from, to, closest);
    // The two misses differ: "NULL" means no ground was hit, an empty string means ground without
    // a registered surface.
    if (!closest.hasHit()) return "NULL";
    auto surface = footstepSounds.find(closest.m_collisionObject);
    return surface != footstepSounds.end() ? surface->second : std::string();
}
