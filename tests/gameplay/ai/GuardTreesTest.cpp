// The two guard trees as the behaviour-tree system ticks them: the patrol's loop and pauses, the
// gatekeeper's way back to its post, its facing and idles, a guard shut in on its way, the
// talking pair, and what the trees keep of other entities once those are gone.
#include "gameplay/ai/GuardFixture.h"

#include <string>
#include <vector>

#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTPatrol.h"

namespace {

// Builds patrol and gatekeeper guards and ticks their trees through the shared behaviour-tree
// system, judging them by the name of the last action, the position and the counters they leave
// behind. The helpers create a guard with its transform first and its tree second, and hand back
// the typed tree. Guards without a character controller need tree updates alone, while those that
// must collide with walls also need a physics step before each one. Tests with several cases call
// TearDown and SetUp themselves, since the system, the entities and the waypoint graph are
// singletons that would carry one case's guards into the next.
class GuardTrees : public GuardFixture {
protected:
    // The cast yields null when the kind does not build the requested tree type, so Tree and kind
    // must agree. The transform has to be on the entity before the BTComponent is added, because a
    // guard without one gets no tree.
    template <class Tree>
    Tree* makeGuard(const std::string& name, float x, float z, int kind, bool character = false) {
        Entity* entity = guardEntity(name, x, z, character);
        auto* component = new BTComponent(entity, kind);
        entities.addComponent(component, entity);
        return dynamic_cast<Tree*>(component->tree);
    }
    BTPatrol* patroller(const std::string& name, float x, float z) {
        return makeGuard<BTPatrol>(name, x, z, BTComponent::Patrol);
    }
    BTGatekeeper* gatekeeper(const std::string& name, float x, float z) {
        return makeGuard<BTGatekeeper>(name, x, z, BTComponent::Gatekeeper);
    }
    // Ticks the trees without stepping physics, which suits guards that have no character
    // controller.
    void update(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) BTSystem::getInstance().update(step);
    }
    // An update as the World makes it for guards with bodies: the physics step, then the trees.
    void updateInWorld() {
        // A guard with a controller shares its transform's storage with the controller's ghost
        // object, so this step moves the transform that the trees then read.
        stepPhysics();
        update();
    }
    // Returns a copy, so a position kept from an earlier tick stays as it was while the guard
    // moves on.
    static btVector3 where(BTCommon* tree) { return tree->enemyData->position(); }
};

// Stretches of ticks in which the tree ran one action or another.
struct Stretch {
    // In the gatekeeper's test this tells its two idles apart: true for the first, false for the
    // second.
    bool idle;
    int ticks;
};

}  // namespace

// The order of the root's children is checked as well as their names, so moving a shared branch or
// adding one means changing the list here too.
TEST_F(GuardTrees, EachKindBuildsItsTreeAndItsEnemyData) {
    BTPatrol* patrol = patroller("p", 0, 0);
    BTGatekeeper* keeper = gatekeeper("g", 3, 0);
    ASSERT_TRUE(patrol && keeper);
    EXPECT_EQ(patrol->root->name, "enemy_patrol");
    EXPECT_EQ(keeper->root->name, "enemy_gatekeeper");
    for (BTCommon* tree : std::vector<BTCommon*>{patrol, keeper}) {
        EXPECT_EQ(dataOf(tree->owner), tree->enemyData);
        // The shared branches come first, in the order of the guard's concerns; the kind's
        // routine is last.
        std::vector<std::string> children;
        for (BTNode* child : tree->root->children) children.push_back(child->name);
        const std::vector<std::string> shared = {"panic_sequence", "takeDamage",   "attack",          "choose_strategy",
                                                 "track_target",   "look_corpse",  "remember_corpse", "look_and_decide",
                                                 "search_and_go",  "lookForPlayer", "search_player"};
        // Must stop the test on a mismatch, because the range below leaves out the last child and
        // needs at least one to exist.
        ASSERT_EQ(children.size(), shared.size() + 1);
        EXPECT_EQ(std::vector<std::string>(children.begin(), children.end() - 1), shared);
        EXPECT_EQ(children.back(), tree == patrol ? "patrolling" : "gatekeeping");
        EXPECT_EQ(tree->findNode("die")->parent, tree->findNode("takeDamage"));
    }
    // A guard without a transform gets no tree, and no crash.
    Entity* bare = entities.createEntity();
    // Only the transform is missing here, which shows that the component can be added and simply
    // stays without a tree.
    auto* component = new BTComponent(bare, BTComponent::Patrol);
    entities.addComponent(component, bare);
    EXPECT_EQ(component->tree, nullptr);
}

TEST_F(GuardTrees, APatrollerWalksItsLoopInFileOrderWithItsPauses) {
    BTPatrol* patrol = patroller("p", 0, 0);
    const btVector3 loop[] = {btVector3(0, 1, 4), btVector3(4, 1, 4), btVector3(4, 1, 0)};
    for (const btVector3& point : loop) patrol->addWaypoint(point);
    std::vector<int> reached;
    std::vector<Stretch> stretches;
    btVector3 before = where(patrol);
    for (int tick = 0; tick < 60 * 90; ++tick) {
        // Taken before the update, so a change afterwards reveals which waypoint was just reached:
        // the old index, not the new one.
        const int index = patrol->waypointIndex;
        update();
        if (patrol->waypointIndex != index) {
            // Advanced once it stood within 0.5 of the waypoint.
            EXPECT_LT(manhattanDistanceXZ(where(patrol), loop[index]), 0.5f + 0.02f);
            reached.push_back(index);
        }
        const bool idle = patrol->lastActionName == "idle";
        if (idle) {
            EXPECT_EQ(where(patrol), before) << "it stands still while it pauses";
        }
        before = where(patrol);
        // A new stretch opens whenever the guard switches between walking and pausing; otherwise
        // the current one grows by a tick.
        if (stretches.empty() || stretches.back().idle != idle) stretches.push_back({idle, 0});
        ++stretches.back().ticks;
    }
    // Six arrivals are two full rounds of three waypoints, enough to show that the index wraps
    // from 2 back to 0.
    ASSERT_GE(reached.size(), 6u);
    for (size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(reached[i], int(i % 3)) << i;
    // Walks of 10 to 14 seconds and pauses of 2 to 6, one after the other.
    ASSERT_GE(stretches.size(), 4u);
    // The last stretch is skipped because the end of the loop may have cut it short.
    for (size_t i = 0; i + 1 < stretches.size(); ++i) {
        const float seconds = stretches[i].ticks * step;
        if (stretches[i].idle) {
            // One tick of tolerance: a pause of 2 seconds is 120 ticks, and 119 still pass.
            EXPECT_GE(seconds, 2.0f - step) << i;
            EXPECT_LE(seconds, 7.0f) << i;
        } else {
            EXPECT_GE(seconds, 10.0f - step) << i;
            EXPECT_LE(seconds, 15.0f) << i;
        }
    }
}

// Forty seconds is far longer than the 15 a calm patroller walks at most between pauses, so a
// pause would have shown up more than once.
TEST_F(GuardTrees, ASearchingPatrollerDoesNotPause) {
    BTPatrol* patrol = patroller("p", 0, 0);
    patrol->addWaypoint(btVector3(0, 1, 4));
    patrol->addWaypoint(btVector3(0, 1, -4));
    patrol->enemyData->setAlertState(EnemyDataComponent::Searching);
    for (int tick = 0; tick < 60 * 40; ++tick) {
        update();
        ASSERT_NE(patrol->lastActionName, "idle") << "tick " << tick;
    }
}

// With no waypoint there is no way to plan, so the guard must idle in place and leave its first
// path empty.
TEST_F(GuardTrees, APatrollerWithoutWaypointsKeepsItsPlace) {
    BTPatrol* patrol = patroller("p", 2, 2);
    const btVector3 start = where(patrol);
    update(600);
    EXPECT_EQ(where(patrol), start);
    EXPECT_EQ(patrol->lastActionName, "idle");
    EXPECT_TRUE(patrol->firstPath.empty());
}

TEST_F(GuardTrees, AtRespawnThePatrolStartsAgainAtItsFirstWaypoint) {
    BTPatrol* patrol = patroller("p", 0, 0);
    patrol->addWaypoint(btVector3(0, 1, 1));
    patrol->addWaypoint(btVector3(0, 1, 6));
    update(300);
    // Makes sure the guard has passed the first waypoint, 1 ahead, and not yet the second;
    // otherwise the index of 0 after the reset would prove nothing.
    ASSERT_EQ(patrol->waypointIndex, 1);
    // Set by hand so that the reset has something to clear.
    patrol->trackingTarget = patrol->joinChase = true;
    entities.getComponent<BTComponent>(patrol->owner)->reset();
    EXPECT_EQ(patrol->waypointIndex, 0);
    EXPECT_FALSE(patrol->trackingTarget || patrol->joinChase);
    EXPECT_EQ(patrol->current, nullptr);
}

TEST_F(GuardTrees, AGatekeeperWalksBackToItsPostAndFacesItsDirection) {
    BTGatekeeper* keeper = gatekeeper("g", 0, 0);
    const btVector3 post(3, 1, 5);
    keeper->setPostPosition(post);
    // The point's height is ignored: from (3, 1, 5) to (3, 7, -5) is (0, 6, -10), which flattens
    // to (0, 0, -10) and normalizes to (0, 0, -1).
    keeper->setLookAtPoint(btVector3(3, 7, -5));
    EXPECT_NEAR((keeper->postDirection - btVector3(0, 0, -1)).length(), 0.0f, 1e-6f) << "level and of unit length";
    std::vector<std::string> actions;
    for (int tick = 0; tick < 60 * 30 && keeper->lastActionName != "idle"; ++tick) {
        update();
        // Repeats are folded into one entry, so the list shows the order of the actions however
        // many ticks each one takes.
        if (actions.empty() || actions.back() != keeper->lastActionName) actions.push_back(keeper->lastActionName);
    }
    EXPECT_EQ(actions, (std::vector<std::string>{"generatePathToGK", "goToGKPlace", "lookAtGK", "idle"}));
    EXPECT_LT(manhattanDistanceXZ(where(keeper), post), 1.0f);
    EXPECT_EQ(keeper->enemyData->plansMade, 1) << "one plan, over a free way";
    // A dot product of 0.95 allows about 18 degrees between the guard's front and its direction.
    EXPECT_GT(facing(keeper->enemyData->transform).dot(keeper->postDirection), 0.95f);

    // Then the first idle for 12 to 17 seconds and the second for 7 to 9, in turn.
    std::vector<Stretch> stretches;
    for (int tick = 0; tick < 60 * 80; ++tick) {
        update();
        const bool first = keeper->lastActionName == "idle";
        ASSERT_TRUE(first || keeper->lastActionName == "idle2") << keeper->lastActionName;
        if (stretches.empty() || stretches.back().idle != first) stretches.push_back({first, 0});
        ++stretches.back().ticks;
    }
    ASSERT_GE(stretches.size(), 4u);
    // The first stretch is skipped too, since its opening tick was spent in the loop above and is
    // not counted here.
    for (size_t i = 1; i + 1 < stretches.size(); ++i) {
        const float seconds = stretches[i].ticks * step;
        if (stretches[i].idle) {
            EXPECT_GE(seconds, 12.0f) << i;
            // The three extra ticks leave room for the switch from one idle to the other.
            EXPECT_LE(seconds, 17.0f + 3 * step) << i;
        } else {
            EXPECT_GE(seconds, 7.0f) << i;
            EXPECT_LE(seconds, 9.0f + 3 * step) << i;
        }
    }
}

TEST_F(GuardTrees, AGatekeeperThatFacesItsWayAlreadyOrHasNoneIdlesAtOnce) {
    struct Case {
        const char* name;
        bool lookAt;
    } cases[] = {{"facing its direction", true}, {"without a direction", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs these once for a whole test, so each case repeats them to start with
        // no guards from the one before.
        TearDown();
        SetUp();
        BTGatekeeper* keeper = gatekeeper("g", 1, 1);
        keeper->setPostPosition(btVector3(1, 1, 1));
        // A look-at point right above the post gives no direction either.
        keeper->setLookAtPoint(c.lookAt ? btVector3(1, 1, 9) : btVector3(1, 5, 1));
        // From (1, 1, 1), the point (1, 1, 9) gives +z, which the guard faces already; (1, 5, 1)
        // differs in height alone and leaves a zero vector. Neither case needs a turn, so lookAtGK
        // must not appear below.
        EXPECT_EQ(keeper->postDirection.isZero(), !c.lookAt);
        std::vector<std::string> actions;
        for (int tick = 0; tick < 10; ++tick) {
            update();
            // Recorded every tick without folding, so the first three entries also prove that
            // planning and walking take a single tick each when the guard is at its post.
            actions.push_back(keeper->lastActionName);
        }
        EXPECT_EQ(std::vector<std::string>(actions.begin(), actions.begin() + 3),
                  (std::vector<std::string>{"generatePathToGK", "goToGKPlace", "idle"}));
        EXPECT_EQ(actions.back(), "idle");
    }
}

TEST_F(GuardTrees, AGuardBoxedInPressesOnAndOnceTheBoxOpensGoesBackToItsPostOrItsLoop) {
    struct Case {
        const char* name;
        int kind;
        const char* walk;  // the action that walks the guard's planned way
    } cases[] = {{"gatekeeper", BTComponent::Gatekeeper, "goToGKPlace"}, {"patroller", BTComponent::Patrol, "goToFirstWP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Shut in a room whose door, ahead, leads on to the post or the loop; the waypoint
        // nearest to both lies beyond the door.
        const std::vector<btRigidBody*> room = boxAround(0, 0);
        WaypointGraph::getInstance().addNode(1, btVector3(0, 1, 6));
        const btVector3 post(0, 1, 8);
        const btVector3 loop[] = {post, btVector3(4, 1, 8), btVector3(4, 1, 12)};
        BTGatekeeper* keeper = nullptr;
        BTPatrol* patrol = nullptr;
        if (c.kind == BTComponent::Gatekeeper) {
            // The character controller is what the walls stop, so both kinds of guard are made
            // with one here.
            keeper = makeGuard<BTGatekeeper>("g", 0, 0, c.kind, true);
            keeper->setPostPosition(post);
            keeper->setLookAtPoint(post + btVector3(0, 0, 10));
        } else {
            patrol = makeGuard<BTPatrol>("p", 0, 0, c.kind, true);
            for (const btVector3& point : loop) patrol->addWaypoint(point);
        }
        BTCommon* tree = keeper ? static_cast<BTCommon*>(keeper) : patrol;
        // These references follow the tree's own members, so the loop sees their current values on
        // each tick. Both branches must name members of the same type, or the reference would bind
        // to a copy that never changes.
        const bool& walking = keeper ? keeper->pathToPost : patrol->pathToFirst;
        const WaypointPath& way = keeper ? keeper->postPath : patrol->firstPath;

        // Twenty seconds shut in: it keeps to its way, never settling where it stands nor
        // walking straight at the wall, and plans the way again every three seconds it walks.
        const int interval = int(std::lround(EnemyDataComponent::blockSeconds / step));
        int walkTicks = 0, plans = 0;
        for (int tick = 0; tick < 60 * 20; ++tick) {
            const int before = tree->enemyData->plansMade;
            updateInWorld();
            ASSERT_LT(manhattanDistanceXZ(where(tree), btVector3(0, 1, 0)), 1.5f) << "out of the room at tick " << tick;
            if (tick == 0) continue;  // the first tick plans the way
            ASSERT_TRUE(walking) << "gave its way up at tick " << tick;
            ASSERT_FALSE(way.empty()) << "tick " << tick;
            // The graph holds one waypoint, so a way is at most that waypoint and its goal. A
            // third point would mean that a new plan was added to the old one instead of replacing
            // it.
            ASSERT_LE(way.size(), 2u) << "the way grows at tick " << tick;
            // A patroller still takes its pauses while shut in, whereas the gatekeeper has to be
            // walking on every tick.
            ASSERT_TRUE(tree->lastActionName == c.walk || (patrol && tree->lastActionName == "idle"))
                << tree->lastActionName << " at tick " << tick;
            // Pauses are not counted, because the time until the next plan runs only while the
            // guard walks.
            if (tree->lastActionName == c.walk) ++walkTicks;
            if (tree->enemyData->plansMade != before) {
                ++plans;
                EXPECT_GE(walkTicks, interval) << "plan " << plans;
                EXPECT_LE(walkTicks, interval + 2) << "plan " << plans;
                walkTicks = 0;
            }
        }
        // Twenty seconds are 1200 ticks, and at up to 182 ticks a plan the gatekeeper fits in six.
        // The patroller loses walking time to its pauses, so three are enough.
        EXPECT_GE(plans, keeper ? 6 : 3);

        // The door opens: the gatekeeper walks to its post and keeps it, the patroller walks
        // on to its first waypoint and its loop.
        openWall(room[0]);
        if (keeper) {
            int ticks = 0;
            for (; ticks < 60 * 40 && tree->lastActionName != "idle"; ++ticks) updateInWorld();
            EXPECT_EQ(tree->lastActionName, "idle") << "after " << ticks << " ticks";
            EXPECT_LT(manhattanDistanceXZ(where(tree), post), 1.0f);
            update(60);
            EXPECT_LT(manhattanDistanceXZ(where(tree), post), 1.0f);
        } else {
            std::vector<int> reached;
            for (int tick = 0; tick < 60 * 90 && reached.size() < 4; ++tick) {
                const int index = patrol->waypointIndex;
                updateInWorld();
                if (patrol->waypointIndex != index) reached.push_back(index);
            }
            // The patroller has to begin with waypoint 0 and close the loop, rather than join it
            // at some other point.
            EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 0}));
        }
    }
}

TEST_F(GuardTrees, TwoCalmPartnersTalkFacingEachOtherUntilOneIsAlarmed) {
    BTGatekeeper* left = gatekeeper("left", -1, 0);
    BTGatekeeper* right = gatekeeper("right", 1, 0);
    for (BTGatekeeper* keeper : {left, right}) {
        keeper->setPostPosition(where(keeper));
        keeper->setLookAtPoint(where(keeper) + btVector3(0, 0, 10));
    }
    // Called on one guard alone; the checks below show that this binds the other as well.
    right->setTalkPartner(left->owner, true, false);
    EXPECT_EQ(right->partner, left->owner);
    EXPECT_EQ(left->partner, right->owner) << "bound both ways";
    EXPECT_NE(left->partnerOnLeft, right->partnerOnLeft) << "each stands on the other's side";
    // Gives both guards time to plan the way to their posts and find themselves already there,
    // which comes before any talking.
    update(3);
    // The roles are read from the flag rather than from the guards' names, so the test does not
    // depend on which side the binding gives to whom.
    BTGatekeeper* onLeft = left->partnerOnLeft ? left : right;
    BTGatekeeper* onRight = onLeft == left ? right : left;
    for (int tick = 0; tick < 600; ++tick) {
        update();
        ASSERT_EQ(onLeft->lastActionName, "talkLeft") << tick;
        ASSERT_EQ(onRight->lastActionName, "talkRight") << tick;
    }
    // One grows suspicious: both stop talking and idle.
    right->enemyData->setAlertState(EnemyDataComponent::Suspicious);
    update();
    // The left guard is still calm itself, so it must have stopped because of its partner's state.
    EXPECT_EQ(left->lastActionName, "idle");
    EXPECT_EQ(right->lastActionName, "idle");
    update(60);
    EXPECT_EQ(left->lastActionName, "idle");
    // Calm again, they talk again.
    right->enemyData->setAlertState(EnemyDataComponent::Calm);
    update(2);
    EXPECT_EQ(onLeft->lastActionName, "talkLeft");
    EXPECT_EQ(onRight->lastActionName, "talkRight");
}

TEST_F(GuardTrees, WhenATalkerDiesItsPartnerIsFreedAndJoinsAChase) {
    // The second round is the control: the partners are bound in the same way but are not talking
    // when the victim dies.
    for (bool talking : {true, false}) {
        SCOPED_TRACE(talking);
        TearDown();
        SetUp();
        BTGatekeeper* victim = gatekeeper("victim", -1, 0);
        BTGatekeeper* survivor = gatekeeper("survivor", 1, 0);
        for (BTGatekeeper* keeper : {victim, survivor}) {
            keeper->setPostPosition(where(keeper));
            keeper->setLookAtPoint(where(keeper) + btVector3(0, 0, 10));
        }
        survivor->setTalkPartner(victim->owner, true, false);
        // A suspicious partner does not talk.
        if (!talking) survivor->enemyData->setAlertState(EnemyDataComponent::Suspicious);
        update(5);
        // Finding "talk" at position 0 is a prefix test, which accepts both talkLeft and
        // talkRight.
        ASSERT_EQ(survivor->lastActionName.rfind("talk", 0) == 0, talking) << survivor->lastActionName;
        Entity* body = victim->owner;
        victim->enemyData->turnIntoCorpse();
        EXPECT_EQ(survivor->partner, nullptr);
        EXPECT_EQ(victim->partner, nullptr);
        // The bond is cut in both rounds, but only a death in the middle of a talk sends the
        // survivor into a chase.
        EXPECT_EQ(survivor->joinChase, talking);
        // The tree is fetched again through the entity, because becoming a corpse gives the
        // component a different one.
        auto* component = entities.getComponent<BTComponent>(body);
        EXPECT_NE(dynamic_cast<BTDeadEnemy*>(component->tree), nullptr);
        // The enemy data stays on the body and is merely switched off.
        EXPECT_FALSE(dataOf(body)->enabled);
        EXPECT_EQ(BTSystem::getInstance().deadBodies.count(body), 1u);
    }
}

TEST_F(GuardTrees, OnlyAnotherGatekeeperCanBeATalkPartner) {
    BTGatekeeper* keeper = gatekeeper("g", 0, 0);
    BTPatrol* patrol = patroller("p", 2, 0);
    Entity* crate = guardEntity("crate", 4, 0);
    // Three ways to be refused: the guard itself, a guard of the other kind, and an entity with no
    // tree at all.
    for (Entity* refused : {keeper->owner, patrol->owner, crate}) {
        keeper->setTalkPartner(refused, true, false);
        EXPECT_EQ(keeper->partner, nullptr) << refused->name;
    }
    update(10);
    EXPECT_EQ(keeper->lastActionName, "idle");
}

TEST_F(GuardTrees, TheTreesForgetAnEntityThatIsDestroyedOrTakenOutOfTheWorld) {
    BTGatekeeper* keeper = gatekeeper("keeper", 0, 0);
    BTGatekeeper* partner = gatekeeper("partner", 2, 0);
    BTPatrol* watcher = patroller("watcher", 4, 0);
    keeper->setTalkPartner(partner->owner, true, false);
    BTSystem& system = BTSystem::getInstance();

    // A corpse being looked at, and one remembered, that sink away: the watcher stops looking
    // at the one, and still remembers having seen the other.
    Entity* looked = guardEntity("looked", 6, 0);
    Entity* remembered = guardEntity("remembered", 8, 0);
    // The watcher's memory is filled in by hand, so the test needs neither sight nor a walk to the
    // bodies.
    watcher->corpse = looked;
    watcher->corpsePoint = btVector3(6, 1, 0);
    watcher->rememberedCorpses.insert(remembered);
    // Disabling keeps the entity alive, so its pointer may stay in the remembered set; only the
    // corpse being looked at has to be dropped, together with its point.
    system.disableEnemy(looked);
    system.disableEnemy(remembered);
    EXPECT_EQ(watcher->corpse, nullptr);
    EXPECT_TRUE(watcher->corpsePoint.isZero());
    EXPECT_EQ(watcher->rememberedCorpses.count(remembered), 1u);
    // Destroyed, they are forgotten altogether.
    entities.destroyEntity(remembered, true);
    // After destruction the address may be used again, and a stale entry could make a new body
    // look like one already seen.
    EXPECT_TRUE(watcher->rememberedCorpses.empty());
    // Set again because disabling the entity cleared it; this time it is the destruction that has
    // to do so.
    watcher->corpse = looked;
    entities.destroyEntity(looked, true);
    EXPECT_EQ(watcher->corpse, nullptr);

    // A guard taken out of the world: its partner is freed and its warning goes.
    system.setAlert(partner->owner, Vector4(2, 1, 0, 0));
    system.disableEnemy(partner->owner);
    EXPECT_EQ(keeper->partner, nullptr);
    EXPECT_EQ(system.alerts.count(partner->owner), 0u);
    EXPECT_EQ(entities.getComponent<BTComponent>(partner->owner)->tree, nullptr) << "a removed gatekeeper loses its tree";
    // A destroyed partner is forgotten as well.
    BTGatekeeper* other = gatekeeper("other", 0, 3);
    keeper->setTalkPartner(other->owner, true, false);
    ASSERT_EQ(keeper->partner, other->owner);
    entities.destroyEntity(other->owner, true);
    EXPECT_EQ(keeper->partner, nullptr);
    // Has no expectation of its own: it ticks the remaining trees to show that they run on after
    // the entities they referred to are gone.
    update(5);
}
