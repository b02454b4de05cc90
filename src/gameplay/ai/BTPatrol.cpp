/*
 * Walks a guard around a loop of waypoints with pauses between stretches of walking. After another
 * branch has run, it plans a path to the first waypoint and follows it, then heads straight for
 * the current waypoint and moves the index on when it arrives. One timer measures both the walking
 * and the pausing, and the flag idling tells which of the two it is counting.
 */
#include "gameplay/ai/BTPatrol.h"

#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "platform/clock/Clock.h"

namespace {

constexpr float tickSeconds = 1.0f / 60.0f;

// The test keeps a span of 0 from dividing by zero. A span of 5 gives 0 to 4.
int randomBelow(int span) { return span > 0 ? platform::clock::rand() % span : 0; }

}  // namespace

BTPatrol::BTPatrol(Entity* owner) : BTCommon(owner) {
    using T = BTPatrol;
    buildSharedBranches("enemy_patrol");
    addChild("enemy_patrol", "patrolling", BTNode::PRIORITY);
    addChild("patrolling", "generatePathToWP", BTNode::ACTION, condition(&T::generatePathToWPCondition),
             action(&T::generatePathToWP));
    addChild("patrolling", "idle", BTNode::ACTION, condition(&T::idleCondition), action(&T::idle));
    addChild("patrolling", "goToFirstWP", BTNode::ACTION, condition(&T::goToFirstWPCondition), action(&T::goToFirstWP));
    addChild("patrolling", "changeCurrentWP", BTNode::ACTION, condition(&T::changeCurrentWPCondition),
             action(&T::changeCurrentWP));
    addChild("patrolling", "goToCurrentWP", BTNode::ACTION, nullptr, action(&T::goToCurrentWP));
}

void BTPatrol::addWaypoint(const btVector3& point) { waypoints.emplace_back(point.x(), point.y(), point.z()); }

void BTPatrol::reset() {
    BTCommon::reset();
    waypointIndex = 0;
}

bool BTPatrol::generatePathToWPCondition() {
    if (waypoints.empty()) return false;
    const std::string& last = lastNodeName();
    for (const char* own : {"generatePathToWP", "idle", "goToFirstWP", "changeCurrentWP", "goToCurrentWP"})
        if (last == own) return false;
    // Back from another branch: the walk before the next pause starts now.
    idleTimer.start(float(randomBelow(randomSpan)) + walkTimeBase);
    return true;
}

int BTPatrol::generatePathToWP() {
    waypointIndex = 0;
    // A new plan in place of what is left of an earlier one.
    firstPath.clear();
    requestPathTo(waypoints[0], firstPath);
    pathToFirst = true;
    return DONE;
}

bool BTPatrol::idleCondition() {
    // Nowhere to walk: the guard stands idling.
    if (waypoints.empty() || idling) return true;
    // In alert state 2 the timer stands still, so the walking time left is kept for later.
    if (enemyData->alertState == 2 || !idleTimer.isOn()) return false;
    if (!idleTimer.advance(tickSeconds)) return false;
    // The walking time is over, and the same timer now counts the pause: 2 plus 0 to 4 seconds.
    idleTimer.start(float(randomBelow(5)) + idleTimeBase);
    return true;
}

int BTPatrol::idle() {
    if (waypoints.empty()) return DONE;
    // The flag keeps idleCondition true on the following ticks until the pause runs out.
    idling = true;
    if (idleTimer.advance(tickSeconds)) {
        idleTimer.start(float(randomBelow(5)) + 10.0f);
        idling = false;
    }
    return DONE;
}

bool BTPatrol::goToFirstWPCondition() { return pathToFirst; }

int BTPatrol::goToFirstWP() {
    enemyData->followPath(enemyData->step, firstPath);
    if (firstPath.empty()) pathToFirst = false;
    return DONE;
}

bool BTPatrol::changeCurrentWPCondition() {
    // The distance is the sum of both axes: 0.2 along x and 0.2 along z make 0.4, which counts as
    // arrived.
    return !waypoints.empty() && manhattanDistanceXZ(position(), waypoints[waypointIndex]) < 0.5f;
}

int BTPatrol::changeCurrentWP() {
    // The index wraps around: with 3 waypoints, 2 is followed by (2 + 1) % 3 = 0.
    waypointIndex = (waypointIndex + 1) % int(waypoints.size());
    return DONE;
}

int BTPatrol::goToCurrentWP() {
    if (waypoints.empty()) return DONE;
    EnemyDataComponent& data = *enemyData;
    data.transform->turnToward(waypoints[waypointIndex], data.turnRate * data.step);
    // He walks along his own front and not straight at the waypoint, so he takes a curve until the
    // turn is complete.
    data.moveBy(*data.transform->getFront() * (data.step * data.speed));
    return DONE;
}
