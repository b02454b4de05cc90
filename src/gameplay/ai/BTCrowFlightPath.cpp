// The crow's flight: the control points from the player toward the level's final waypoint, the
// curve through them, and the crow's placement along it.
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/BTCrow.h"
#include "gameplay/ai/WaypointGraph.h"
#include "platform/math/Curves.h"

namespace {

Vector3 toVector3(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

}  // namespace

bool BTCrow::buildFlightPath() {
    WaypointGraph& graph = WaypointGraph::getInstance();
    World* world = World::getInstance();
    // Without a final waypoint in this level's graph (none marked, or one left over from a level
    // whose graph is gone) there is nowhere to show, and no player no place to start from: the
    // crow goes away rather than hang where it was last.
    if (graph.finalNodeId < 0 || !graph.getNode(graph.finalNodeId) || !world->player) {
        world->hideCrow();
        return false;
    }
    auto* playerTransform = EntityManager::getInstance().getComponent<TransformComponent>(world->player);
    if (!playerTransform || !playerTransform->getWorldMatrix()) {
        world->hideCrow();
        return false;
    }
    flightPoints.clear();
    const btVector3 player = *playerTransform->getPosition();
    WaypointPath path;
    graph.requestPath(player, graph.getNodePosition(graph.finalNodeId), path);
    if (path.size() < 2) {
        world->hideCrow();
        return false;
    }
    // Where the second point can be seen from the player, the first is left out.
    if (!PhysicsSystem::getInstance().rayTest(player, path[1], PhysicsSystem::movementRayMask)) path.pop_front();

    const btVector3 lift(0, 1, 0);
    const btVector3 toFirst = path[0] - player;
    const btVector3 d = toFirst.length2() > 0.0f ? toFirst.normalized() * 0.7f : btVector3(0, 0, 0);
    flightPoints.push_back(player + lift);
    flightPoints.push_back(player + d + lift);
    flightPoints.push_back(path[0] + lift);
    if (path.size() == 1) {
        flightPoints.push_back(path[0] + d + lift);
    } else if (path.size() == 2) {
        // The flight comes down to the second point and ends just beyond it.
        const btVector3 onward = path[1] - path[0];
        flightPoints.push_back(path[1]);
        flightPoints.push_back(path[1] + (onward.length2() > 0.0f ? onward.normalized() : btVector3(0, 0, 0)));
    } else {
        flightPoints.push_back(path[1] + lift);
        flightPoints.push_back(path[2] + lift);
    }
    return true;
}

btVector3 BTCrow::curvePoint(int segment, float s) const {
    const Vector3 p0 = toVector3(flightPoints[size_t(segment)]), p1 = toVector3(flightPoints[size_t(segment) + 1]);
    const Vector3 p2 = toVector3(flightPoints[size_t(segment) + 2]), p3 = toVector3(flightPoints[size_t(segment) + 3]);
    Vector3 out;
    vec3CatmullRom(&out, &p0, &p1, &p2, &p3, s);
    return btVector3(out.x, out.y, out.z);
}

void BTCrow::orientModel(const btVector3& direction, const btVector3& position) {
    if (!transform) return;
    Matrix& m = *transform->local;
    // The facing rows as the tree code reads them back (x negated); neither side nor up is made
    // unit length. A direction of no length keeps the crow turned as it was.
    const btVector3 flipped(-direction.x(), direction.y(), direction.z());
    if (flipped.length2() > 0.0f) {
        const btVector3 front = flipped.normalized();
        const btVector3 side(front.z(), 0, -front.x());
        const btVector3 up = front.cross(side);
        const btVector3* rows[3] = {&side, &up, &front};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m.m[r][c] = (*rows[r])[c];
            m.m[r][3] = 0.0f;
        }
    }
    m.m[3][0] = position.x() + modelOffset.m[3][0];
    m.m[3][1] = position.y() + modelOffset.m[3][1];
    m.m[3][2] = position.z() + modelOffset.m[3][2];
    m.m[3][3] = 1.0f;
}
