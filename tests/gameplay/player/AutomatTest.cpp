// The named-state machine, its component and the system that ticks the automata and locks the
// player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/AutomatSystem.h"
#include "gameplay/player/ScriptedAutomat.h"

namespace {

using Log = std::vector<std::string>;

// An automaton that cannot be locked: the plain base with one state.
class PlainAutomat : public Automat {
public:
    explicit PlainAutomat(Entity* owner) : Automat(owner) {}
    void init() override {
        addState("idleBasic", &PlainAutomat::idle);
        setState("idleBasic");
    }
    void idle(float) { ++ticks; }
    int ticks = 0;
};

// The tests share one log: the scripted automata made here write their calls into it in order, so
// a single comparison checks both what ran and when. Filing an automaton or calling its init
// already adds an entry, which is why most tests clear the log before the part they measure.
class AutomatTest : public ::testing::Test {
protected:
    // The entity manager is a singleton that outlives each test. Entities left behind would still
    // be ticked in the next one and would spoil checks that begin with no automata at all.
    void TearDown() override { entities.destroyAllEntities(); }

    // A named entity carrying a scripted automaton.
    ScriptedAutomat* automatOn(const std::string& name, Entity** made = nullptr) {
        Entity* entity = entities.createEntity();
        entity->name = name;
        // Held by a raw pointer because the component takes it over: destroying the entity deletes
        // the automaton too, so a test must not delete it or use it after that.
        auto* automaton = new ScriptedAutomat(entity, log);
        // Adding the component runs the automaton's init, so on return the log already holds
        // "init" and the state is "idleBasic".
        entities.addComponent(new AutomatComponent(entity, automaton), entity);
        if (made) *made = entity;
        return automaton;
    }

    // A reference to the shared instance, not a manager of the fixture's own.
    EntityManager& entities = EntityManager::getInstance();
    Log log;
};

TEST_F(AutomatTest, OnlyTheCurrentStatesHandlerRunsAndAnUnknownNameRunsNothing) {
    ScriptedAutomat automaton(nullptr, log);
    // Updating before init is allowed: with no state set, no handler is found and nothing is
    // logged.
    automaton.update(0.5f);
    EXPECT_TRUE(log.empty()) << "no state set yet";

    automaton.init();
    log.clear();
    automaton.update(1.0f / 60.0f);
    automaton.setState("walk");
    automaton.update(0.25f);
    EXPECT_EQ(log, (Log{"idleBasic", "walk"}));
    // Exact equality holds because 0.25 has an exact float form and the step is handed on
    // unchanged.
    EXPECT_EQ(automaton.lastDt, 0.25f);

    // A name never registered: nothing runs and the table gains no entry.
    automaton.setState("swim");
    EXPECT_EQ(automaton.getState(), "swim") << "the name is stored as given";
    automaton.update(0.1f);
    EXPECT_EQ(log.size(), 2u);
    // The three are "idleBasic", "walk" and "run". Looking a name up with a map's operator[] would
    // insert an empty entry for "swim" and make this four.
    EXPECT_EQ(automaton.stateCount(), 3u);
    EXPECT_FALSE(automaton.hasState("swim"));
    // An unknown name must not leave the machine stuck: setting a registered one afterwards makes
    // it run again.
    automaton.setState("run");
    automaton.update(0.1f);
    EXPECT_EQ(log.back(), "run");
}

TEST_F(AutomatTest, AStateSetByAHandlerFirstRunsAtTheNextUpdate) {
    ScriptedAutomat automaton(nullptr, log);
    automaton.init();
    log.clear();
    // Makes the running handler itself ask for "walk". The name changes during that update, but
    // the log gains only "idleBasic"; "walk" is logged by the second update. One update thus runs
    // one handler, however states chain.
    automaton.next = "walk";
    automaton.update(0.1f);
    EXPECT_EQ(log, (Log{"idleBasic"}));
    EXPECT_EQ(automaton.getState(), "walk");
    automaton.update(0.1f);
    EXPECT_EQ(log, (Log{"idleBasic", "walk"}));
}

TEST_F(AutomatTest, RegisteringANameAgainReplacesItsHandler) {
    ScriptedAutomat automaton(nullptr, log);
    automaton.init();
    log.clear();
    // The state was made current by init, before the swap, so logging "run" shows that the
    // replacement also reaches a state already in use. The count stays at three because the name
    // is reused.
    automaton.addState("idleBasic", &ScriptedAutomat::run);
    automaton.update(0.1f);
    EXPECT_EQ(log, (Log{"run"}));
    EXPECT_EQ(automaton.stateCount(), 3u);
}

TEST_F(AutomatTest, TheComponentInitsItsAutomatonForwardsResetAndUpdateAndDeletesItWithTheEntity) {
    Entity* entity = nullptr;
    ScriptedAutomat* automaton = automatOn("hero", &entity);
    EXPECT_EQ(log, (Log{"init"}));
    EXPECT_EQ(automaton->getState(), "idleBasic") << "in its first state as soon as it is filed";
    auto* component = entities.getComponent<AutomatComponent>(entity);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->automat, automaton);

    automaton->setState("walk");
    // Going through the base pointer checks that update and reset reach the automaton by virtual
    // dispatch, the way code that knows only Component would call them.
    Component* asComponent = component;
    asComponent->update(0.2f);
    asComponent->reset();
    EXPECT_EQ(log, (Log{"init", "hero:walk", "reset"}));
    EXPECT_EQ(automaton->getState(), "idleBasic");

    bool destroyed = false;
    // The flag lives in the test, since the automaton's own memory can't be read once the entity
    // is destroyed.
    automaton->destroyed = &destroyed;
    entities.destroyEntity(entity, false);
    EXPECT_TRUE(destroyed);
}

TEST_F(AutomatTest, TheSystemTicksEveryAutomatonOfAnActiveEntityWhateverItsComponentSwitch) {
    AutomatSystem::getInstance().update(0.1f);  // no automata at all: nothing to do

    Entity *a = nullptr, *b = nullptr, *c = nullptr;
    automatOn("a", &a);
    automatOn("b", &b);
    automatOn("c", &c);
    log.clear();
    // Two different switches are set: b's entity is inactive, while c's entity stays active and
    // only its component is disabled. The first must stop the ticking and the second must not, so
    // a and c are expected to run.
    b->active = false;
    entities.getComponent<AutomatComponent>(c)->enabled = false;
    AutomatSystem::getInstance().update(1.0f / 60.0f);
    AutomatSystem::getInstance().update(1.0f / 60.0f);
    // Each active entity once per update, in the order the component map keeps.
    Log once;
    // The expected order is read from the same container instead of being assumed to be a then c,
    // because the order of the map is not the order of creation by any promise.
    for (auto [entity, component] : entities.getComponents<AutomatComponent>()) {
        (void)component;
        if (entity->active) once.push_back(entity->name + ":idleBasic");
    }
    // Guards the comparison below: an empty or short list would let a system that ticks too little
    // pass.
    ASSERT_EQ(once.size(), 2u);
    Log expected = once;
    // Two updates give the whole round twice, such as a, c, a, c, and not a, a, c, c. The copy is
    // taken from once, as inserting a vector's own range into itself is not allowed.
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(log, expected);
}

TEST_F(AutomatTest, LockingThePlayerStopsItAndSendsItToIdleUnlockingOnlyClearsTheLock) {
    World& world = *World::getInstance();
    Entity* player = nullptr;
    ScriptedAutomat* automaton = automatOn("player", &player);
    world.setPlayer(player);
    // The starts include "idleBasic", where the change to idle must still be made, and "swim",
    // which has no handler, so the lock can't depend on the old state being registered.
    for (const char* from : {"walk", "run", "idleBasic", "swim"}) {
        SCOPED_TRACE(from);
        automaton->setState(from);
        // Set to a walking value so that the zero checked after the lock must come from the stop.
        automaton->walkDirection = 1;
        log.clear();
        world.setPlayerLocked(true);
        EXPECT_EQ(log, (Log{"stopMovement", "changeState idleBasic"})) << "stopped first, then the state change";
        EXPECT_EQ(automaton->getState(), "idleBasic");
        EXPECT_EQ(automaton->walkDirection, 0);
        EXPECT_TRUE(automaton->inputLocked);
        EXPECT_TRUE(DebugFlags::getInstance().playerLocked);

        // Moved off idle while still locked; otherwise an unlock that wrongly changed the state to
        // idle would go unnoticed.
        automaton->setState("walk");
        log.clear();
        world.setPlayerLocked(false);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(automaton->getState(), "walk") << "unlocking leaves the state alone";
        EXPECT_FALSE(automaton->inputLocked);
        EXPECT_FALSE(DebugFlags::getInstance().playerLocked);
    }
    // The World is a singleton too and keeps the player's pointer. It has to be cleared before
    // TearDown destroys the entity, or it would dangle into the next test.
    world.setPlayer(nullptr);
}

TEST_F(AutomatTest, LockingADyingPlayerOnlySetsTheLockAndLeavesTheFallToItsRespawn) {
    World& world = *World::getInstance();
    Entity* player = nullptr;
    ScriptedAutomat* automaton = automatOn("player", &player);
    world.setPlayer(player);
    // No handler is registered under this name, but setState stores it as given, and the stored
    // name is enough for the lock to tell a dying player apart.
    automaton->setState("dying");
    log.clear();
    world.setPlayerLocked(true);
    EXPECT_TRUE(log.empty()) << "neither stopped again nor sent to the idle";
    EXPECT_EQ(automaton->getState(), "dying");
    EXPECT_TRUE(automaton->inputLocked);
    EXPECT_TRUE(DebugFlags::getInstance().playerLocked);
    world.setPlayerLocked(false);
    EXPECT_EQ(automaton->getState(), "dying");
    EXPECT_FALSE(automaton->inputLocked);
    world.setPlayer(nullptr);
}

TEST_F(AutomatTest, LockingWithoutALockablePlayerAutomatonDoesNothing) {
    World& world = *World::getInstance();
    // This automaton could be locked but does not belong to the World's player. Its "init" is the
    // one entry the log may hold at the end, which shows that the lock did not fall on some other
    // automaton.
    ScriptedAutomat* bystander = automatOn("bystander");
    // No player at all.
    world.setPlayer(nullptr);
    world.setPlayerLocked(true);
    // A player without an automaton.
    Entity* player = entities.createEntity();
    world.setPlayer(player);
    world.setPlayerLocked(true);
    // A player whose automaton cannot be locked.
    auto* plain = new PlainAutomat(player);
    // The plain automaton never writes to the log, so its survival is judged by its state alone.
    entities.addComponent(new AutomatComponent(player, plain), player);
    world.setPlayerLocked(true);
    EXPECT_TRUE(DebugFlags::getInstance().playerLocked) << "the debug tools still see the lock";
    EXPECT_FALSE(bystander->inputLocked);
    EXPECT_EQ(log, (Log{"init"}));
    EXPECT_EQ(plain->getState(), "idleBasic");
    world.setPlayer(nullptr);
}

}  // namespace
