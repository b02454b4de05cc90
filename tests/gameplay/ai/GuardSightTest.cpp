// The guard's sight test case by case: how far it sees the player in each visibility state and
// alert state, its two view cones, a wall between them, how much suspicion one test adds or
// takes, and when full suspicion turns into a chase.
#include "gameplay/ai/GuardFixture.h"

#include <string>

#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "gameplay/player/ShadowActionsComponent.h"

namespace {

// Puts a patrol guard at the origin and a bare player entity in front of it, calls the guard's
// sight decision, and compares suspicion, alert state and tracking with expected numbers. A table
// covers single calls, each row starting from a reset guard; the later tests let suspicion build
// through the system's ticks and follow a warning from posting to withdrawal. The sight depends on
// state spread over the shadow component, the player's transform and the locomotion singleton, so
// a case must write all of them before it asks. The visibility numbers go straight into the shadow
// component and must match the values the guard's tree compares with.
enum Visibility { Blended = 0, OnShadow = 1, Visible = 2, Illuminated = 3, Teleporting = 4 };

class GuardSight : public GuardFixture {
protected:
    // The base set-up runs first because it destroys every entity and clears the World's player;
    // anything created before it would be lost.
    void SetUp() override {
        GuardFixture::SetUp();
        locomotion.currentSpeed = 0.0f;
        Entity* entity = guardEntity("sentry", 0, 0);
        auto* component = new BTComponent(entity, BTComponent::Patrol);
        entities.addComponent(component, entity);
        guard = dynamic_cast<BTCommon*>(component->tree);
        playerEntity = entities.createEntity();
        playerEntity->name = "player";
        Matrix placement;
        matrixIdentity(&placement);
        entities.addComponent(new TransformComponent(playerEntity, placement), playerEntity);
        World::getInstance()->player = playerEntity;
        shadow = new ShadowActionsComponent(playerEntity);
        entities.addComponent(shadow, playerEntity);
        entities.addComponent(new PlayerControllerComponent(playerEntity), playerEntity);
    }
    void TearDown() override {
        // The speed belongs to a singleton that outlives the test, so a row's running speed would
        // otherwise carry over into later tests.
        locomotion.currentSpeed = savedSpeed;
        GuardFixture::TearDown();
        // The base tear-down has just destroyed the player entity, so the World's pointer to it
        // must not stay behind.
        World::getInstance()->player = nullptr;
    }
    // Writes the local matrix directly, since this player has no physics body to warp. The height
    // of 1 matches the guard's, so distances in the cases are purely along the ground.
    void placePlayer(float x, float z) {
        Matrix& local = *transformOf(playerEntity)->local;
        local._41 = x;
        local._42 = 1;
        local._43 = z;
    }

    PlayerLocomotion& locomotion = PlayerLocomotion::getInstance();
    // Read while the fixture is constructed, which is before SetUp sets the speed to zero.
    const float savedSpeed = PlayerLocomotion::getInstance().currentSpeed;
    BTCommon* guard = nullptr;
    Entity* playerEntity = nullptr;
    ShadowActionsComponent* shadow = nullptr;
};

// One call of the sight test: the state to set up beforehand, then what must hold after it.
struct SightCase {
    const char* what;
    float x, z;            // the player; the guard stands at the origin facing +z
    int visibility;
    int alertState;
    float suspicionBefore;
    // A fraction of the run speed, so the cases hold whatever the run speed is.
    float speedRatio;
    bool wall;             // a wall across the guard's view at z 2
    // This is the return value of choose_strategy, not whether the player was sensed: rows in
    // which suspicion rises still expect false until the guard chases.
    bool seen;             // the test's result
    float suspicionAfter;
    bool chase;            // alert state 3 afterwards, tracking the player
};

// sin and cos of 55 degrees: inside the wide cone (70) but outside the near one (40).
constexpr float s55 = 0.819152f, c55 = 0.573576f;

// A gain is (squared range - squared distance) * 0.00005, with ranges of 3 on shadow, 10 visible
// and 20 illuminated: visible at 5 gives (100 - 25) * 0.00005 = 0.00375. Walking doubles it,
// running quadruples it, and the wide cone alone halves it. An alerted guard's squared range
// doubles, so on shadow at 4 gives (18 - 16) * 0.00005 = 0.0001, while 4.3 squared is 18.49 and
// falls outside. A test that senses nothing takes 0.01, stopping at zero.
const SightCase sightCases[] = {
    {"illuminated at 5, near cone, standing", 0, 5, Illuminated, 0, 0.0f, 0.0f, false, false, 0.01875f, false},
    {"the same, walking (ratio 0.5)", 0, 5, Illuminated, 0, 0.0f, 0.5f, false, false, 0.0375f, false},
    {"the same, running (ratio 0.9)", 0, 5, Illuminated, 0, 0.0f, 0.9f, false, false, 0.075f, false},
    {"visible at 5", 0, 5, Visible, 0, 0.0f, 0.0f, false, false, 0.00375f, false},
    {"visible at 11: out of range", 0, 11, Visible, 0, 0.5f, 0.0f, false, false, 0.49f, false},
    {"illuminated at 19", 0, 19, Illuminated, 0, 0.0f, 0.0f, false, false, 0.00195f, false},
    {"illuminated at 21: out of range", 0, 21, Illuminated, 0, 0.5f, 0.0f, false, false, 0.49f, false},
    {"on shadow at 2.9", 0, 2.9f, OnShadow, 0, 0.0f, 0.0f, false, false, (9.0f - 8.41f) * 0.00005f, false},
    {"on shadow at 3.1: out of range", 0, 3.1f, OnShadow, 0, 0.5f, 0.0f, false, false, 0.49f, false},
    {"on shadow at 4, guard suspicious", 0, 4, OnShadow, 1, 0.0f, 0.0f, false, false, 0.0001f, false},
    {"on shadow at 4.3, guard suspicious: out of range", 0, 4.3f, OnShadow, 1, 0.5f, 0.0f, false, false, 0.49f, false},
    {"visible at 12, guard searching", 0, 12, Visible, 2, 0.0f, 0.0f, false, false, 0.0028f, false},
    {"blended at 2", 0, 2, Blended, 0, 0.5f, 0.0f, false, false, 0.49f, false},
    {"teleporting at 2", 0, 2, Teleporting, 0, 0.5f, 0.0f, false, false, 0.49f, false},
    {"blended, no suspicion left to lose", 0, 2, Blended, 0, 0.0f, 0.0f, false, false, 0.0f, false},
    {"wall between, near cone", 0, 5, Visible, 0, 0.5f, 0.0f, true, false, 0.49f, false},
    {"wall between, wide cone", 5 * s55, 5 * c55, Visible, 0, 0.5f, 0.0f, true, false, 0.49f, false},
    {"wide cone at 5", 5 * s55, 5 * c55, Visible, 0, 0.0f, 0.0f, false, false, 0.001875f, false},
    {"behind at 5", 0, -5, Illuminated, 0, 0.5f, 0.0f, false, false, 0.49f, false},
    {"behind within reach: sensed, no decay", 0, -1, Visible, 0, 0.5f, 0.0f, false, false, 0.5025f, false},
    {"full suspicion in the near cone: chase", 0, 5, Visible, 0, 1.0f, 0.0f, false, true, 1.0f, true},
    {"full suspicion in the wide cone alone: no chase", 5 * s55, 5 * c55, Visible, 0, 1.0f, 0.0f, false, false, 0.99f,
     false},
    {"chasing, wide cone at 13 (range doubled)", 13 * s55, 13 * c55, Visible, 3, 1.0f, 0.0f, false, true, 1.0f, true},
    {"chasing, wall between", 0, 5, Visible, 3, 1.0f, 0.0f, true, false, 0.99f, true},
};

}  // namespace

TEST_F(GuardSight, EachCaseOfTheSightTest) {
    for (const SightCase& c : sightCases) {
        SCOPED_TRACE(c.what);
        physics.clear();
        // Wide enough for both cones: the line to the wide-cone player at (4.1, 2.87) crosses z 2
        // at x 2.86, still inside the wall's edge at 3.
        if (c.wall) wall(-3, 2, 3, 2.4f);
        guard->reset();
        EnemyDataComponent& data = *guard->enemyData;
        data.reset();
        data.setAlertState(c.alertState);
        if (c.alertState == 3) guard->trackingPlayer = true;
        // Written after the reset and the alert state, so that neither can replace the row's
        // starting value.
        data.suspicion = c.suspicionBefore;
        locomotion.currentSpeed = c.speedRatio * locomotion.runSpeed;
        shadow->visibility = c.visibility;
        placePlayer(c.x, c.z);

        EXPECT_EQ(guard->choose_strategy(), c.seen);
        EXPECT_NEAR(data.suspicion, c.suspicionAfter, 1e-6f);
        EXPECT_EQ(data.alertState == 3, c.chase);
        EXPECT_EQ(guard->trackingPlayer, c.chase);
        if (c.seen) {
            EXPECT_FALSE(data.searching);
        } else {
            EXPECT_FALSE(data.seesPlayer);
        }
        // Rows that begin in a chase are left out, because the reset cleared seesPlayer and they
        // start no new chase.
        if (c.chase && c.alertState != 3) {
            EXPECT_TRUE(data.seesPlayer) << "a chase that starts sees the player";
        }
    }
}

// The player is 15 behind the guard and blended, so sight cannot succeed and joinChase alone must
// cause the chase.
TEST_F(GuardSight, AGuardAskedToJoinAChaseChasesAtOnceWithoutSeeing) {
    placePlayer(0, -15);
    shadow->visibility = Blended;
    guard->joinChase = true;
    EXPECT_TRUE(guard->choose_strategy());
    EnemyDataComponent& data = *guard->enemyData;
    EXPECT_EQ(data.alertState, 3);
    EXPECT_EQ(data.suspicion, 1.0f);
    EXPECT_TRUE(data.seesPlayer && guard->trackingPlayer);
    EXPECT_FLOAT_EQ(data.speed, data.chaseSpeed);
}

TEST_F(GuardSight, SuspicionBuildsOverTicksUntilTheGuardTurnsAndThenChases) {
    // A visible, still player 5 ahead, through the tree as the system ticks it.
    placePlayer(0, 5);
    shadow->visibility = Visible;
    EnemyDataComponent& data = *guard->enemyData;
    int turnedAt = -1, chasedAt = -1;
    // Both marks keep the first tick of their event, and the loop ends at the chase, so the last
    // action checked below belongs to the tick in which it began.
    for (int tick = 0; tick < 600 && chasedAt < 0; ++tick) {
        BTSystem::getInstance().update(step);
        if (turnedAt < 0 && guard->lastActionName == "lookForPlayer") turnedAt = tick;
        if (data.alertState == 3) chasedAt = tick;
    }
    // 0.00375 a tick: past the threshold of 0.5 after about 134 ticks, full after about 267.
    EXPECT_NEAR(turnedAt, 134, 3);
    EXPECT_NEAR(chasedAt, 267, 3);
    EXPECT_TRUE(data.seesPlayer);
    EXPECT_EQ(guard->lastActionName, "alertAllies") << "the first thing a chasing guard does is warn the others";
}

// The first call posts the warning and stays running; the second withdraws it and finishes. Allies
// therefore have the time between two ticks of this guard to notice it.
TEST_F(GuardSight, AWarningIsPostedForOneTickAndARespawnTakesBackOneLeftPosted) {
    BTSystem& system = BTSystem::getInstance();
    EXPECT_EQ(guard->execAction("alertAllies"), BehaviourTree::RUNNING);
    ASSERT_EQ(system.alerts.count(guard->owner), 1u);
    EXPECT_EQ(guard->execAction("alertAllies"), BehaviourTree::DONE);
    EXPECT_TRUE(system.alerts.empty());
    EXPECT_TRUE(guard->enemyData->alliesAlerted);

    // Posted, and then the player respawns before the guard's next tick.
    guard->execAction("alertAllies");
    // A respawn resets both the tree and the enemy data, and the warning must be gone from the
    // system once both have run.
    entities.getComponent<BTComponent>(guard->owner)->reset();
    guard->enemyData->reset();
    EXPECT_TRUE(system.alerts.empty());
    EXPECT_FALSE(guard->enemyData->alertPosted);
}
