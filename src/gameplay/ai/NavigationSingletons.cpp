// The game's waypoint graph tests its lines against the physics world, ignoring the characters.
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/NavigationManager.h"
#include "gameplay/ai/WaypointGraph.h"

WaypointGraph& WaypointGraph::getInstance() {
    static WaypointGraph instance([](const btVector3& from, const btVector3& to) {
        return PhysicsSystem::getInstance().rayTest(from, to, PhysicsSystem::movementRayMask);
    });
    return instance;
}

NavigationManager& NavigationManager::getInstance() {
    static NavigationManager instance(WaypointGraph::getInstance());
    return instance;
}
