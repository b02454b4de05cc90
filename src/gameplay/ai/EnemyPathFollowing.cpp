// How a guard walks its path: it cuts corners it can see past, turns on the spot toward a point
// behind it, goes around what stands in its way by short detours, and plans again when the
// detours take too long or it finds no way round, every 3 seconds for as long as it is blocked.
#include <cmath>

#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"

namespace {

bool blocked(const btVector3& from, const btVector3& to, short mask) {
    return PhysicsSystem::getInstance().rayTest(from, to, mask);
}

// The unit vector, or false for one of no length.
bool unit(const btVector3& v, btVector3& out) {
    const float length = v.length();
    if (!(length > 0.0f)) return false;
    out = v / length;
    return true;
}

// The real seconds of the latest World update, as the detour timer counts them.
float updateSeconds() { return World::getInstance()->frameDt; }

}  // namespace

void EnemyDataComponent::followPath(float seconds, WaypointPath& path) {
    if (path.empty() || !transform) return;
    const short movement = PhysicsSystem::movementRayMask;
    const btVector3 p = position();

    // Past a point whose next one can be seen at an angle, the guard cuts the corner.
    btVector3 toA, toB;
    if (path.size() > 1 && !avoiding && unit(path[0] - p, toA) && unit(path[1] - p, toB) && toA.dot(toB) < 0.85f &&
        !blocked(p, path[1], movement))
        path.pop_front();

    // A point behind the guard: it turns on the spot first.
    float yaw = 0.0f;
    transform->turnTowardWithYaw(path.front(), turnRate * seconds, &yaw);
    if (std::fabs(yaw) > 1.5708f) return;

    if (!avoiding) {
        avoiding = avoidObstacles(path);
        if (avoiding) {
            ++detours;
        } else if (!boxedIn) {
            // While the way is free the detour time stands at its start.
            blockTimer.start(blockSeconds);
        }
    }
    // Going around, or boxed in, for too long: the guard plans its way again.
    if (avoiding || boxedIn) {
        // A detour or a block before any free way starts the time.
        if (!blockTimer.isOn()) blockTimer.start(blockSeconds);
        if (blockTimer.advance(updateSeconds()) || detours > maxDetours) planAgain(path);
    }

    moveBy(*transform->getFront() * (seconds * speed));

    const float arrival = alertState == Chasing ? 1.5f : 1.0f;
    if (manhattanDistanceXZ(position(), path.front()) < arrival) {
        path.pop_front();
        // A point of the plan reached, not a detour: the guard is getting somewhere.
        if (!avoiding) detours = 0;
        avoiding = false;
    }
}

void EnemyDataComponent::planAgain(WaypointPath& path) {
    blockTimer.stop();
    boxedIn = false;
    detours = 0;
    // The detour point is no part of the way to plan.
    if (avoiding && path.size() > 1) path.pop_front();
    avoiding = false;
    ++plansMade;
    WaypointPath planned;
    WaypointGraph::getInstance().requestPath(position(), path.back(), planned);
    if (!planned.empty()) path = planned;
}

bool EnemyDataComponent::avoidObstacles(WaypointPath& path) {
    boxedIn = false;
    if (path.empty() || !transform) return false;
    const short movement = PhysicsSystem::movementRayMask;
    btVector3 front, side;
    transform->getFrontFlipX(front);
    transform->getSideFlipX(side);
    front.setW(0);
    side.setW(0);
    const btVector3 s = position() + side * sideRayOffsets[sideRayIndex];
    sideRayIndex = (sideRayIndex + 1) % 3;

    if (!blocked(s, path.front(), movement)) return false;
    if (!blocked(s, s + front * 2.0f, movement)) return false;

    const btVector3 probes[] = {(side + front).normalized(), (front - side).normalized(), side, -side};
    bool haveFallback = false;
    btVector3 fallback;
    for (const btVector3& direction : probes) {
        const btVector3 q = s + direction * 2.0f;
        if (blocked(s, q, movement)) continue;
        fallback = q;
        haveFallback = true;
        if (!blocked(q, path.front(), movement)) {
            path.push_front(q);
            return true;
        }
    }
    if (haveFallback) {
        path.push_front(fallback);
        return true;
    }
    boxedIn = true;
    return false;
}

void EnemyDataComponent::findFreeDirections(float distance) {
    freeDirections.clear();
    if (!transform) return;
    btVector3 front, side;
    transform->getFrontFlipX(front);
    transform->getSideFlipX(side);
    front.setW(0);
    side.setW(0);
    const btVector3 p = position();
    for (const btVector3& direction : {front, side, -front, -side})
        if (!blocked(p, p + direction * distance, PhysicsSystem::sightRayMask)) freeDirections.push_back(direction);
}
