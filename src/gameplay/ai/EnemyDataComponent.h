#pragma once
// A guard's data: its senses' tunables, its alert state and suspicion, the path it walks, and
// what moves it: path following that goes around obstacles, the probe for free directions to
// look along, and the guard's death. The guard's tree (BTCommon) makes it; the player's kill,
// the compass, the camera's lock-on and the trees read and write its fields.
//
// Front and side are the guard's facing directions (the transform's axes with x negated), but
// a step is taken along the transform's own front row, which translate reads the same way.
// Rays for paths and obstacles leave out the characters; rays for free directions also leave
// out invisible geometry.
#include <cstdint>
#include <vector>

#include "core/entity/Component.h"
#include "gameplay/ai/TreeTimer.h"
#include "gameplay/ai/WaypointGraph.h"

class TransformComponent;

class EnemyDataComponent : public Component {
public:
    static constexpr const char* typeName = "EnemyDataComponent";
    const char* getTypeName() const override { return typeName; }

    enum AlertState { Calm = 0, Suspicious = 1, Searching = 2, Chasing = 3, Fallen = 4 };

    // Seconds a guard may spend going around obstacles toward a point, or pressing against
    // them with no way round, before it plans its way again; a guard that stays blocked plans
    // again at this interval for as long as it is blocked.
    static constexpr float blockSeconds = 3.0f;
    // Detours in a row without reaching a point of the plan, after which the guard plans again
    // rather than going on from one detour to the next.
    static constexpr int maxDetours = 8;

    EnemyDataComponent(Entity* owner, TransformComponent* transform);

    // The senses and the state back to their start (respawn); the path, the timers, the chase
    // waypoint and the free directions stay.
    void reset() override;
    // Speed, debug colour and suspicion threshold of the state; the same state again, or one
    // above 4, changes nothing.
    void setAlertState(int state);
    // Moves the guard by delta (translate's convention) and its eye with it.
    void moveBy(const btVector3& delta);
    // One step along the path, whose front point is the next to reach. An empty path moves
    // nothing.
    void followPath(float seconds, WaypointPath& path);
    // Puts a detour point at the front of the path when something stands between the guard and
    // the path's front; true when it did. boxedIn tells afterwards whether every probe was
    // blocked.
    bool avoidObstacles(WaypointPath& path);
    // The directions (front, side, back, other side) in which the guard sees `distance` ahead.
    void findFreeDirections(float distance);
    void renderPath(uint32_t colour, float height) const;
    // The player's kill: the guard's tree goes to its "die" action, which waits for the death
    // animation (the kill's animation, with the sword when the guard was alerted).
    void onKilled();
    // The end of "die": the guard becomes a corpse with a body tree of its own.
    void turnIntoCorpse();

    // The guard's position and its eye 1.02 above it.
    btVector3 position() const;
    void refreshEyePoint();

    float sideRayOffsets[3] = {0.5f, 0.0f, -0.5f};
    int sideRayIndex = 1;
    TreeTimer blockTimer;
    float step = 1.0f / 60.0f;
    bool hit = false;
    bool searching = false;
    bool dead = false;
    int alertState = Calm;
    TransformComponent* transform;
    uint32_t debugColour = 0xFFFF0000;
    float suspicion = 0.0f;
    float narrowViewAngle = 0.6981317f;
    float wideViewAngle = 1.2217305f;
    float suspicionThreshold = 0.5f;
    float sightRangeSq = 100.0f;
    float alertRangeFactor = 2.0f;
    float chaseRangeFactor = 2.0f;
    float litRangeSq = 400.0f;
    float shadowRangeSq = 9.0f;
    float turnRate = 3.0f;
    float speed = 0.6f;
    float patrolSpeed = 0.6f;
    float alertSpeed = 1.5f;
    float chaseSpeed = 3.0f;
    float playerYaw = -1.0f;
    bool seesPlayer = false;
    bool alertPosted = false;
    bool alliesAlerted = false;
    float allyHearingRangeSq = 100.0f;
    float attackRange = 1.5f;
    btVector3 eyePoint{0, 0, 0};
    btVector3 lookPoint{0, 0, 0};
    std::vector<btVector3> freeDirections;
    int chaseWaypoint = -1;
    WaypointPath path;
    btVector3 soundPosition{0, 0, 0};
    TreeTimer lookTimer;
    TreeTimer searchTimer;
    float lookTime = 4.0f;
    float searchTime = 10.0f;
    float corpseLookTime = 5.0f;
    bool avoiding = false;
    int litState = 2;

    // The latest obstacle probe found the way ahead blocked and no probe direction clear.
    bool boxedIn = false;
    // Detours since the guard last reached a point of its plan.
    int detours = 0;
    // Paths planned for the guard so far, by its tree and by the path following's own plans
    // (a count for the debug views and the measurements; nothing decides on it).
    int plansMade = 0;

private:
    // Plans the way to the path's destination again, in place of what is left of the path.
    // When no plan can be made the path stays as it was: the guard presses on toward its
    // destination and plans again later, never giving its way up.
    void planAgain(WaypointPath& path);
};
