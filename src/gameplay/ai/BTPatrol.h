#pragma once
// A guard that walks a loop of waypoints: when nothing else calls it, it plans its way to the
// first waypoint, walks there, then walks straight from waypoint to waypoint in order, pausing
// 2 to 6 seconds after every 10 to 14 seconds of walking (without pauses while it searches).
// A patroller without waypoints stands idling where it is.
#include <vector>

#include "gameplay/ai/BTCommon.h"

class BTPatrol : public BTCommon {
public:
    explicit BTPatrol(Entity* owner);

    // The next waypoint of the loop.
    void addWaypoint(const btVector3& point);
    // The shared reset, then the loop starts again at its first waypoint.
    void reset() override;

    std::vector<btVector3> waypoints;
    WaypointPath firstPath;
    int waypointIndex = 0;
    bool pathToFirst = false;
    TreeTimer idleTimer;
    bool idling = false;
    float walkTimeBase = 10.0f;
    float idleTimeBase = 2.0f;
    int randomSpan = 5;

private:
    bool generatePathToWPCondition();
    int generatePathToWP();
    bool idleCondition();
    int idle();
    bool goToFirstWPCondition();
    int goToFirstWP();
    bool changeCurrentWPCondition();
    int changeCurrentWP();
    int goToCurrentWP();
};
