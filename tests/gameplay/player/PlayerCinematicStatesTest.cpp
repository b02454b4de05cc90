// The states the story drives: the cinematic idle and the recharge (which always ends, and
// never lifts life above 100), the door (with a door and without one), the crow summoned once
// at frame 25 of the gesture, and the birth.
#include <gtest/gtest.h>

#include "gameplay/player/PlayerLevel.h"

using player_level::PlayerLevel;

namespace {

class PlayerCinematicStates : public PlayerLevel {
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so no test goes on
    // with a level that did not load.
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        run(30);
    }
    // The second sequence's hold: the locked idle waits in "idleCG".
    void hold() {
        // The flag goes up before the lock, so that when the next update runs, the locked player
        // already has its reason to wait in "idleCG" instead of the ordinary idle.
        automaton()->cinematicHold = true;
        World::getInstance()->setPlayerLocked(true);
        run(1);
        ASSERT_EQ(automaton()->getState(), "idleCG");
    }
};

TEST_F(PlayerCinematicStates, TheRechargeFillsLifeToAHundredAndReturnsToTheCinematicIdle) {
    hold();
    life()->life = 20.0f;
    automaton()->changeState("crouchRecharge");
    float highest = 0.0f;
    bool recharged = false;
    // The state has already left "idleCG" when the loop begins, so coming back to it marks the
    // end. The limit of 600 turns a recharge that never ends into a failed check instead of a
    // hang.
    for (int i = 0; i < 600 && automaton()->getState() != "idleCG"; ++i) {
        run(1);
        // Sampled after every update, because an overshoot that was cut back later would not show
        // in the final value.
        highest = std::max(highest, life()->life);
        // Latched, as "recharging" is only passed through on the way and is over by the time the
        // loop ends.
        recharged |= automaton()->getState() == "recharging";
    }
    EXPECT_TRUE(recharged);
    EXPECT_EQ(automaton()->getState(), "idleCG");
    EXPECT_FLOAT_EQ(life()->life, 100.0f);
    EXPECT_LE(highest, 100.0f) << "the recharge adds a hundred steps of life but never above 100";
    run(30);
    EXPECT_EQ(automaton()->getState(), "idleCG") << "held";
    automaton()->cinematicHold = false;
    World::getInstance()->setPlayerLocked(false);
    // With both the hold and the lock cleared, one update is enough to leave the cinematic idle.
    run(1);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
}

TEST_F(PlayerCinematicStates, ARechargeWhoseAnimationIsCutShortStillEnds) {
    hold();
    automaton()->changeState("crouchRecharge");
    run(5);
    // Drops the actions at once in the middle of the gesture. A state that waited only for its
    // animation to reach the end would now wait forever; ten updates are allowed for it to notice.
    animation()->fadeOutAllActions(0.0f);
    for (int i = 0; i < 10 && automaton()->getState() != "idleCG"; ++i) run(1);
    EXPECT_EQ(automaton()->getState(), "idleCG");
}

TEST_F(PlayerCinematicStates, TheDoorPlacesThePlayerAtItAndWithoutOneLeavesItStanding) {
    const btVector3 before = position();
    automaton()->changeState("doorCG");
    run(10);
    EXPECT_EQ(automaton()->getState(), "doorCG");
    EXPECT_TRUE(inPhysicsWorld()) << "no door to pass: the player stays in the world";
    // A small tolerance is left because the player is still simulated and may shift slightly while
    // it stands.
    EXPECT_NEAR(position().distance(before), 0.0f, 0.05f);
    EXPECT_TRUE(animation()->isActionOn("open"));

    // With the level's door: the player stands before it, out of the world, and the door opens.
    EntityManager& entities = EntityManager::getInstance();
    Entity* door = entities.createEntity();
    door->name = "door";
    entities.registerName(door);
    Matrix placement;
    // The door is away from the origin in both x and z, so an offset applied to the wrong axis
    // would show.
    matrixTranslation(&placement, 1.0f, 0.0f, -6.0f);
    entities.addComponent(new TransformComponent(door, placement), door);
    auto* doorAnimation = new AnimationComponent(door, "animesh_door");
    entities.addComponent(doorAnimation, door);
    // Leaves "doorCG" first, so the call after it is a real change into that state and its entry
    // work is done again, this time with a door to find.
    automaton()->setState("idleCG");
    automaton()->changeState("doorCG");
    // No update runs in between: removal from the physics world, the placing and the door's
    // animation all happen inside changeState.
    EXPECT_FALSE(inPhysicsWorld());
    // The player stands 0.2 less in x and 3.7 less in z than the door: with the door at (1, -6)
    // that is x 0.8 and z -9.7.
    EXPECT_NEAR(position().x(), 1.0f - 0.2f, 1e-4f);
    EXPECT_NEAR(position().z(), -6.0f - 3.7f, 1e-4f);
    EXPECT_TRUE(doorAnimation->isActionOn("open"));
}

TEST_F(PlayerCinematicStates, TheCrowComesOnceAtFrame25OfTheGesture) {
    Entity* crow = EntityManager::getInstance().createEntity();
    crow->active = false;
    World::getInstance()->crow = crow;
    automaton()->changeState("summonCrow");
    int summoned = 0;
    float at = -1.0f;
    for (int i = 0; i < 300 && automaton()->getState() == "summonCrow"; ++i) {
        run(1);
        if (crow->active) {
            ++summoned;
            // Read in the very update that brought the crow, before the gesture's time moves on.
            at = animation()->getActionTime("summon");
            // Sent away at once: a second call would bring it back.
            crow->active = false;
        }
    }
    EXPECT_EQ(summoned, 1);
    // Seconds times 30 gives the frame, and the cast drops the fraction, so times from about 0.833
    // up to 0.867 s count as frame 25. Had the crow not come, the starting -1 would give -30 and
    // fail.
    EXPECT_EQ(int(at * 30.0f), 25);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
}

TEST_F(PlayerCinematicStates, TheBirthPlaysToItsEndThenTheIdle) {
    automaton()->beginReborn();
    EXPECT_EQ(automaton()->getState(), "reborn");
    EXPECT_TRUE(animation()->isActionOn("reborn"));
    run(60);
    EXPECT_EQ(automaton()->getState(), "reborn");
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    // The limit of 1200 only keeps a birth that never ends from hanging the test; the length
    // itself is not checked.
    ASSERT_TRUE(runUntilState("idleBasic", 1200));
    EXPECT_FALSE(animation()->isActionOn("reborn"));
    // The look-at is switched back on by a fade, which must have begun once the idle is reached.
    EXPECT_TRUE(animation()->getLookAt().fadingIn);
}

}  // namespace
