// The player's automaton in the World's update: after the fades, before the physics step and the
// trigger check, with the fixed step; not while the debug camera shows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/physics/PhysicsSystem.h"
#include "core/script/TriggerSystem.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/ScriptedAutomat.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/clock/Clock.h"
#include "support/LevelFolder.h"

namespace {

// Passed to each World update and compared with what the automaton receives.
constexpr float step = 1.0f / 60.0f;

// Records, each time it runs, what the systems around it have done so far.
class Witness : public ScriptedAutomat {
public:
    using ScriptedAutomat::ScriptedAutomat;
    // Does not call the scripted init, so look is registered here as the handler of the starting
    // state and runs from the first update.
    void init() override {
        addState("idleBasic", &Witness::look);
        setState("idleBasic");
    }
    // The three lists grow together: index i in each belongs to the i-th time the automaton ran,
    // which lets the test line them up with values taken after each update.
    void look(float dt) {
        dts.push_back(dt);
        heights.push_back(crate ? crate->getWorldTransform().getOrigin().y() : 0.0f);
        triggerTimes.push_back(TriggerSystem::getInstance().elapsed);
    }
    // Only borrowed, and set after the automaton is already filed; until then look records a
    // height of 0.
    btRigidBody* crate = nullptr;
    std::vector<float> dts, heights, triggerTimes;
};

class AutomatWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<LevelFolder>();
        // The lambda reads the fixture's own counter through this, so time moves only when a test
        // adds to it. TearDown must take the source away again before the fixture is gone.
        platform::clock::setTimerSource([this] { return now; });
    }
    void TearDown() override {
        platform::clock::setTimerSource({});
        folder.reset();
    }
    std::unique_ptr<LevelFolder> folder;
    uint32_t now = 100000;
    std::vector<std::string> log;
};

TEST_F(AutomatWorldTest, TheAutomatonRunsBeforeThePhysicsStepAndTheTriggersOfItsUpdate) {
    World& world = *World::getInstance();
    world.levelName = "patio";
    world.enter();
    EntityManager& entities = EntityManager::getInstance();
    Entity* player = entities.createEntity();
    auto* witness = new Witness(player, log);
    entities.addComponent(new AutomatComponent(player, witness), player);

    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(0, 50, 0));
    witness->crate = PhysicsSystem::getInstance().createBox(start, btVector3(0, 0, 0), btVector3(1, 1, 1), 1);
    // Falling at 6 units per second, the box drops about 0.1 in a sixtieth of a second, so heights
    // before and after a step can't be confused.
    witness->crate->setLinearVelocity(btVector3(0, -6, 0));
    auto height = [&] { return witness->crate->getWorldTransform().getOrigin().y(); };

    std::vector<float> heightsAfter, triggerTimesAfter;
    for (int i = 0; i < 3; ++i) {
        // The clock and the step are separate inputs: the clock moves by 16 ms while the update is
        // given 1/60 s, and the automaton must be handed the latter.
        now += 16;
        world.update(step);
        heightsAfter.push_back(height());
        triggerTimesAfter.push_back(TriggerSystem::getInstance().elapsed);
    }
    ASSERT_EQ(witness->dts.size(), 3u);
    EXPECT_EQ(witness->dts, std::vector<float>(3, step));
    EXPECT_EQ(witness->heights[0], 50.0f) << "the first step had not run yet";
    // Starts at 1 because update i must see what update i - 1 left behind. If the physics or the
    // triggers ran first, the witness would hold the values of its own update, and the equality
    // would fail.
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(witness->heights[i], heightsAfter[i - 1]) << "update " << i;
        EXPECT_EQ(witness->triggerTimes[i], triggerTimesAfter[i - 1]) << "update " << i;
    }
    // The comparisons above mean something only if the values really change from one update to the
    // next.
    EXPECT_LT(heightsAfter[2], heightsAfter[1]);
    EXPECT_GT(triggerTimesAfter[2], triggerTimesAfter[1]);

    // The world stands while the debug camera shows, the automaton with it.
    ASSERT_TRUE(world.toggleDebugCamera(false));
    world.update(step);
    EXPECT_EQ(witness->dts.size(), 3u);
    EXPECT_FALSE(world.toggleDebugCamera(false));
    world.update(step);
    EXPECT_EQ(witness->dts.size(), 4u);
}

}  // namespace
