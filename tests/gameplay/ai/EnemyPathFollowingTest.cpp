// A guard walking its path: corners it can see past, turning on the spot toward a point behind
// it, the arrival distances, detours around walls, pressing on when boxed in, planning again
// without piling up points, and the directions it can look along.
#include "gameplay/ai/GuardFixture.h"

#include <set>

namespace {

// The tests set the guard's fields directly (avoiding, blockTimer) to start in the middle of a
// situation, then call followPath once per tick and read the path it leaves. The path belongs to
// the test; the guard changes it in place.
class EnemyPathFollowing : public GuardFixture {
protected:
    // The guard stands at height 1, so the tests give their points y = 1 and distances stay on the
    // ground plane. With character left false, the tests move it through followPath alone; the
    // boxed-in test passes true and steps the physics as well.
    EnemyDataComponent* makeGuard(float x = 0, float z = 0, bool character = false) {
        Entity* entity = guardEntity("walker", x, z, character);
        auto* data = new EnemyDataComponent(entity, transformOf(entity));
        entities.addComponent(data, entity);
        return data;
    }
};

}  // namespace

TEST_F(EnemyPathFollowing, AnEmptyPathMovesNothing) {
    EnemyDataComponent* guard = makeGuard(2, 3);
    const btVector3 start = guard->position();
    WaypointPath path;
    for (int i = 0; i < 120; ++i) guard->followPath(step, path);
    // Compared exactly, without a tolerance, so even a tiny drift over the 120 ticks fails.
    EXPECT_EQ(guard->position(), start);
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(guard->avoidObstacles(path));
    EXPECT_TRUE(path.empty());
}

TEST_F(EnemyPathFollowing, ACornerIsCutWhenThePointAfterItCanBeSeen) {
    struct Case {
        const char* name;
        bool wallBeforeSecond, avoiding, single;
        bool firstDropped;
    } cases[] = {
        {"second point in view", false, false, false, true},
        {"second point behind a wall", true, false, false, false},
        {"walking a detour", false, true, false, false},
        {"one point only", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework sets up the fixture once per test, not per loop pass. Without this
        // pair, the walls and the guard of one case would still stand in the next.
        TearDown();
        SetUp();
        // It spans x -1 to 1 at z 2.5 to 3, across the line to the second point (0, 1, 5) but
        // clear of the line to the first at (-5, 1, 0).
        if (c.wallBeforeSecond) wall(-1, 2.5f, 1, 3);
        EnemyDataComponent* guard = makeGuard();
        guard->avoiding = c.avoiding;
        // At right angles seen from the guard: ahead to the right, then straight ahead.
        WaypointPath path{btVector3(-5, 1, 0), btVector3(0, 1, 5)};
        if (c.single) path.pop_back();
        // A copy, since followPath may take the front point out of the path.
        const btVector3 first = path.front();
        guard->followPath(step, path);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front() != first, c.firstDropped);
    }
}

TEST_F(EnemyPathFollowing, APointBehindIsFacedOnTheSpotBeforeWalking) {
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        TearDown();
        SetUp();
        EnemyDataComponent* guard = makeGuard();
        // One unit to the side and six behind gives a yaw of pi - atan(1/6), about 2.98 rad. The
        // sideways unit makes one way round shorter, so the turn's direction can be checked.
        const btVector3 target(side * 1.0f, 1, -6);
        WaypointPath path{target};
        const float firstYaw = std::fabs(guard->transform->yawTo(target));
        ASSERT_GT(firstYaw, 2.5f);
        int still = 0;
        // Counts the ticks up to and including the first that moves the guard, hence the + 1
        // below: (2.98 - 1.57) / (3 / 60) is about 28.1, so 29 turning ticks and one walking. The
        // 600 ends the loop if it never walks.
        while (guard->position() == btVector3(0, 1, 0) && still < 600) {
            guard->followPath(step, path);
            ++still;
        }
        // It turned at 3 rad/s until the point was within a quarter turn, then walked.
        const int turning = int(std::ceil((firstYaw - 1.5708f) / (3.0f * step)));
        EXPECT_NEAR(still, turning + 1, 2);
        EXPECT_LE(std::fabs(guard->transform->yawTo(target)), 1.5708f);
        // Toward the point's side, not the long way round.
        EXPECT_GT(facing(guard->transform).x() * side, 0.0f);
    }
}

TEST_F(EnemyPathFollowing, AChasingGuardReachesItsPointsFromFurtherAway) {
    for (bool chasing : {false, true}) {
        SCOPED_TRACE(chasing);
        TearDown();
        SetUp();
        EnemyDataComponent* guard = makeGuard();
        if (chasing) guard->setAlertState(EnemyDataComponent::Chasing);
        // 1.45 lies between the two arrival distances, so only the chasing guard drops the point.
        // Both points are straight ahead, and the calm guard keeps the first although the second
        // is in view, so cutting corners plays no part here.
        WaypointPath path{btVector3(0, 1, 1.45f), btVector3(0, 1, 9)};
        guard->followPath(step, path);
        EXPECT_EQ(path.size(), chasing ? 1u : 2u);
    }
}

TEST_F(EnemyPathFollowing, AWallInTheWayGetsADetourAlongAFreeDiagonal) {
    wall(-0.6f, 1.8f, 0.6f, 2.2f);
    EnemyDataComponent* guard = makeGuard();
    const btVector3 goal(0, 1, 6);
    WaypointPath path{goal};
    ASSERT_TRUE(guard->avoidObstacles(path));
    // The detour goes in front of the goal, which stays last, so the guard returns to its original
    // way after the detour.
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path.back(), goal);
    const btVector3 detour = path.front();
    EXPECT_NEAR(groundDistance(detour, guard->position()), 2.0f, 1e-4f);
    // Half ahead and half aside: the first probe direction, side plus front.
    EXPECT_NEAR(detour.z(), std::sqrt(2.0f), 1e-4f);
    // Either side will do, so only the size counts: 1.414 ahead and 1.414 aside make the length of
    // 2 checked above.
    EXPECT_NEAR(std::fabs(detour.x()), std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(guard->boxedIn);
}

TEST_F(EnemyPathFollowing, WithTheWayFreeThereIsNoDetour) {
    EnemyDataComponent* guard = makeGuard();
    WaypointPath path{btVector3(0, 1, 6)};
    // False means the path was left as it was; boxedIn tells this case apart from a guard that
    // found no free diagonal.
    EXPECT_FALSE(guard->avoidObstacles(path));
    EXPECT_EQ(path.size(), 1u);
    EXPECT_FALSE(guard->boxedIn);
}

TEST_F(EnemyPathFollowing, AGuardWalksAroundAWallToItsPoint) {
    wall(-1.5f, 2.8f, 1.5f, 3.2f);
    EnemyDataComponent* guard = makeGuard();
    const btVector3 goal(0, 1, 8);
    WaypointPath path{goal};
    int ticks = 0;
    for (; ticks < 60 * 40 && !path.empty(); ++ticks) {
        guard->followPath(step, path);
        const btVector3 p = guard->position();
        // Tests the guard's centre against the wall's own rectangle, on every tick, so a brief
        // pass through a corner is caught too.
        ASSERT_FALSE(p.x() > -1.5f && p.x() < 1.5f && p.z() > 2.8f && p.z() < 3.2f) << "inside the wall at tick " << ticks;
        // The goal and at most two points before it; a detour added on each blocked tick would
        // soon exceed this.
        ASSERT_LE(path.size(), 3u);
    }
    EXPECT_TRUE(path.empty()) << "still on its way after " << ticks << " ticks";
    EXPECT_LT(manhattanDistanceXZ(guard->position(), goal), 1.0f);
}

TEST_F(EnemyPathFollowing, AGuardBoxedInPlansAgainEveryThreeSecondsAndWalksOnOnceTheBoxOpens) {
    // Walls on all four sides, one unit away; the goal lies beyond the one ahead.
    const std::vector<btRigidBody*> box = boxAround(0, 0);
    EnemyDataComponent* guard = makeGuard(0, 0, true);
    const btVector3 goal(0, 1, 10);
    WaypointPath path{goal};
    // Three seconds at 60 ticks each is 180. Rounding keeps a quotient just under 180 from being
    // cut to 179.
    const int interval = int(std::lround(EnemyDataComponent::blockSeconds / step));
    // Twenty seconds of fixed steps boxed in: it keeps its way, and plans it again every three.
    std::vector<int> plannedAt;
    for (int tick = 0; tick < 60 * 20; ++tick) {
        // Read before the call, so a change in the count dates the plan to this very tick.
        const int plans = guard->plansMade;
        guard->followPath(step, path);
        stepPhysics();
        ASSERT_EQ(path.size(), 1u) << "tick " << tick;
        ASSERT_EQ(path.back(), goal) << "tick " << tick;
        ASSERT_LT(groundDistance(guard->position(), btVector3(0, 0, 0)), 1.0f) << "out of the box at tick " << tick;
        if (guard->plansMade != plans) plannedAt.push_back(tick);
    }
    // 1200 / 181 gives 6 plans. The spacing allowed below agrees: six gaps of at most 182 ticks
    // end by 1092, while a seventh would need at least 1260.
    ASSERT_EQ(plannedAt.size(), size_t(60 * 20 / (interval + 1)));
    for (size_t i = 0; i < plannedAt.size(); ++i) {
        // The first gap is measured from -1, the tick before the start, so a first plan at tick
        // 180 counts as 181 ticks.
        const int since = plannedAt[i] - (i ? plannedAt[i - 1] : -1);
        EXPECT_GE(since, interval) << "plan " << i;
        EXPECT_LE(since, interval + 2) << "plan " << i;
    }
    // The way ahead opens: it walks out to its goal.
    openWall(box[0]);
    int ticks = 0;
    for (; ticks < 60 * 30 && !path.empty(); ++ticks) {
        guard->followPath(step, path);
        stepPhysics();
    }
    EXPECT_TRUE(path.empty()) << "still on its way after " << ticks << " ticks";
    EXPECT_LT(manhattanDistanceXZ(guard->position(), goal), 1.0f);
}

TEST_F(EnemyPathFollowing, ADetourThatTakesTooLongIsPlannedAgainOnceWithoutPilingUpPoints) {
    EnemyDataComponent* guard = makeGuard();
    const btVector3 goal(0, 1, 20);
    // A detour under way whose time has just run out.
    WaypointPath path{btVector3(-3, 1, 1), goal};
    guard->avoiding = true;
    guard->blockTimer.start(EnemyDataComponent::blockSeconds);
    // Set after start, so the timer is running and already full, and the next followPath finds it
    // run out without three seconds of ticks.
    guard->blockTimer.elapsed = EnemyDataComponent::blockSeconds;
    guard->followPath(step, path);
    EXPECT_FALSE(guard->avoiding);
    ASSERT_EQ(path.size(), 1u) << "the plan replaces the detour";
    EXPECT_EQ(path.front(), goal);
    EXPECT_EQ(guard->plansMade, 1);
    // Two more seconds on open ground: the point count and the plan count must both hold, which
    // shows the expired timer does not trigger a plan on each tick.
    for (int i = 0; i < 120; ++i) guard->followPath(step, path);
    EXPECT_EQ(path.size(), 1u);
    EXPECT_EQ(guard->plansMade, 1) << "the free way plans nothing more";
    EXPECT_TRUE(guard->blockTimer.isOn());
}

TEST_F(EnemyPathFollowing, ThePlanGoesOverTheGraphWhenTheWayIsBlocked) {
    // A long wall between the guard and its goal, with a way round at its west end.
    wall(-3, 4.8f, 20, 5.2f);
    WaypointGraph& graph = WaypointGraph::getInstance();
    // The straight line from node 1 to node 4 crosses the wall at x = 0. The chain goes round by x
    // = -6, three units west of the wall's end, and each edge costs its length, 6.
    graph.addNode(1, btVector3(0, 1, 2));
    graph.addNode(2, btVector3(-6, 1, 2));
    graph.addNode(3, btVector3(-6, 1, 8));
    graph.addNode(4, btVector3(0, 1, 8));
    graph.addEdge(1, 2, 6);
    graph.addEdge(2, 3, 6);
    graph.addEdge(3, 4, 6);
    EnemyDataComponent* guard = makeGuard();
    const btVector3 goal(0, 1, 9);
    WaypointPath path{btVector3(0.5f, 1, 1), goal};
    guard->avoiding = true;
    guard->blockTimer.start(EnemyDataComponent::blockSeconds);
    guard->blockTimer.elapsed = EnemyDataComponent::blockSeconds;
    guard->followPath(step, path);
    // Four nodes and the goal; the old detour point at (0.5, 1, 1) is gone.
    ASSERT_EQ(path.size(), 5u);
    EXPECT_EQ(path[1], btVector3(-6, 1, 2));
    EXPECT_EQ(path.back(), goal);
}

TEST_F(EnemyPathFollowing, FreeDirectionsAreThoseWithNothingSeenWithinTheDistance) {
    struct Case {
        const char* name;
        bool front, side, back, otherSide;
    } cases[] = {
        {"open ground", false, false, false, false},
        {"a wall ahead", true, false, false, false},
        {"a corner", true, true, false, false},
        {"boxed in", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EnemyDataComponent* guard = makeGuard();
        btVector3 front, side;
        guard->transform->getFrontFlipX(front);
        guard->transform->getSideFlipX(side);
        front.setW(0);
        side.setW(0);
        // The order matters: the results are compared index by index, so findFreeDirections has to
        // report front, side, back and other side in this sequence.
        const btVector3 directions[] = {front, side, -front, -side};
        const bool walls[] = {c.front, c.side, c.back, c.otherSide};
        for (int i = 0; i < 4; ++i)
            if (walls[i]) {
                const btVector3 centre = directions[i] * 1.2f;
                // The wall is 0.4 thick along its direction and 2.4 wide across it. Ahead along z,
                // that is x -1.2 to 1.2 and z 1.0 to 1.4, so its near face is within the 1.5
                // looked at below. This relies on the guard facing along an axis.
                wall(centre.x() - 0.2f - std::fabs(directions[i].z()), centre.z() - 0.2f - std::fabs(directions[i].x()),
                     centre.x() + 0.2f + std::fabs(directions[i].z()), centre.z() + 0.2f + std::fabs(directions[i].x()));
            }
        // Invisible geometry does not stop the eye.
        btTransform start;
        start.setIdentity();
        // At 0.7 ahead it is nearer than any wall, so on open ground the front counts as free only
        // if the look passes through this box.
        start.setOrigin(directions[0] * 0.7f + btVector3(0, 1, 0));
        physics.createBox(start, btVector3(0, 0, 0), btVector3(0.5f, 1, 0.05f), 0)->getBroadphaseHandle()
            ->m_collisionFilterGroup = PhysicsSystem::invisibleGeometryGroup;
        // A stale entry that must be gone afterwards; if the search only appended, the size would
        // be one too many.
        guard->freeDirections.push_back(btVector3(9, 9, 9));
        guard->findFreeDirections(1.5f);
        std::vector<btVector3> expected;
        for (int i = 0; i < 4; ++i)
            if (!walls[i]) expected.push_back(directions[i]);
        // Stops the test on a wrong count before the loop indexes both lists.
        ASSERT_EQ(guard->freeDirections.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_LT((guard->freeDirections[i] - expected[i]).length(), 1e-5f) << i;
    }
}
