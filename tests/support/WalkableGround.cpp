/*
 * Asks the Bullet collision world three things about a body: whether it overlaps the level where
 * it stands, whether it hits the level along a straight line, and which grid cells it can walk to.
 * The walk is a breadth-first search that uses the overlap test to enter a cell and a downward ray
 * to decide whether to go on from it. All the queries share one filter group and mask, so they
 * agree on what counts as level.
 */
#include "support/WalkableGround.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "core/physics/PhysicsSystem.h"

namespace {

// Contacts of the body with the level's bodies, characters aside, deeper than touching.
struct Overlap : btCollisionWorld::ContactResultCallback {
    Overlap() {
        m_collisionFilterGroup = PhysicsSystem::rayGroup;
        m_collisionFilterMask = PhysicsSystem::movementRayMask;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // A negative distance is penetration; a contact at exactly 0, such as feet resting on a
        // floor, does not count.
        if (point.getDistance() < 0.0f) touched = true;
        return 0.0f;
    }
    bool touched = false;
};

bool groundUnder(btCollisionWorld& world, float x, float z, float height) {
    // The ray starts at the body centre's height and ends at y = -2, so ground lower than that
    // counts as none.
    const btVector3 from(x, height, z), to(x, -2.0f, z);
    btCollisionWorld::ClosestRayResultCallback down(from, to);
    down.m_collisionFilterGroup = PhysicsSystem::rayGroup;
    down.m_collisionFilterMask = PhysicsSystem::movementRayMask;
    world.rayTest(from, to, down);
    return down.hasHit();
}

}  // namespace

bool bodyTouchesTheLevel(btCollisionWorld& world, const btConvexShape& body, const btVector3& centre) {
    btCollisionObject probe;
    // Bullet takes a non-const shape pointer here; the probe is local and is never added to the
    // world.
    probe.setCollisionShape(const_cast<btConvexShape*>(&body));
    probe.getWorldTransform().setIdentity();
    probe.getWorldTransform().setOrigin(centre);
    Overlap overlap;
    world.contactTest(&probe, overlap);
    return overlap.touched;
}

bool bodySweepHitsTheLevel(btCollisionWorld& world, const btConvexShape& body, const btVector3& from,
                           const btVector3& to) {
    // Both transforms keep the identity rotation, so the body slides without turning.
    btTransform start, end;
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    btCollisionWorld::ClosestConvexResultCallback sweep(from, to);
    sweep.m_collisionFilterGroup = PhysicsSystem::rayGroup;
    sweep.m_collisionFilterMask = PhysicsSystem::movementRayMask;
    world.convexSweepTest(&body, start, end, sweep);
    return sweep.hasHit();
}

std::vector<GroundCell> walkableGroundFrom(btCollisionWorld& world, const btConvexShape& body, const btVector3& start,
                                           float height, float cell, float extent) {
    // Rounded up, so the grid may go past the extent: 5 with cells of 2 gives 3 steps, or 6 units.
    const int reach = int(std::ceil(extent / cell));
    std::map<std::pair<int, int>, bool> seen;
    // The start cell is taken as free without a body test. Cells are kept as whole steps from it,
    // so that the same cell reached by two ways has the same key.
    std::deque<std::pair<int, int>> open{{0, 0}};
    seen[{0, 0}] = true;
    std::vector<GroundCell> reached;
    while (!open.empty()) {
        const auto [i, j] = open.front();
        open.pop_front();
        const float x = start.x() + float(i) * cell, z = start.z() + float(j) * cell;
        const bool onGround = groundUnder(world, x, z, height);
        reached.push_back({x, z, onGround});
        // Off the edge the character falls: it walks no further from there.
        if (!onGround) continue;
        const std::pair<int, int> next[4] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
        for (const auto& [ni, nj] : next) {
            if (std::abs(ni) > reach || std::abs(nj) > reach || seen.count({ni, nj})) continue;
            // Marked before the body test, so a blocked cell is tested once and not again from its
            // other neighbours.
            seen[{ni, nj}] = true;
            const btVector3 centre(start.x() + float(ni) * cell, height, start.z() + float(nj) * cell);
            if (!bodyTouchesTheLevel(world, body, centre)) open.push_back({ni, nj});
        }
    }
    return reached;
}
