// Characters walking in a stepped world: they stop at walls and climb what their step height
// allows.
#include <gtest/gtest.h>

#include "core/physics/PhysicsTestWorld.h"

namespace {

class CharacterWalk : public PhysicsTestWorld {
protected:
    // Ground at y = 0; a wall whose face is at x = -2; a ledge of the given height from x = 2
    // to x = 8.
    void buildLevel(float ledgeHeight) {
        physics.createPlane(btVector3(0, 0, 0));
        physics.createBox(at(-3, 2, 0), btVector3(0, 0, 0), btVector3(1, 2, 3), 0);
        physics.createBox(at(5, ledgeHeight / 2, 0), btVector3(0, 0, 0), btVector3(3, ledgeHeight / 2, 3), 0);
    }

    // A capsule of radius 0.3 and cylinder height 0.8 standing on the ground at the origin,
    // with the level's fall gravity and the given step height.
    btKinematicCharacterController* makeCharacter(float stepHeight, const btTransform& start = at(0, 0.75f, 0)) {
        btKinematicCharacterController* character = physics.createCharacterController(
            start, btVector3(0, 0, 0), btVector3(0.3f, 1.0f, 0.3f), PhysicsSystem::characterGroup, -1, 1);
        PhysicsSystem::setCharacterGravity(character, 9.0f, stepHeight);
        return character;
    }

    // Walks for the given number of fixed steps at 3 units per second and returns where the
    // capsule's centre ends up.
    btVector3 walk(btKinematicCharacterController* character, const btVector3& direction, int steps) {
        for (int i = 0; i < steps; ++i) {
            character->setWalkDirection(direction * (3.0f / 60.0f));
            step();
        }
        return character->getGhostObject()->getWorldTransform().getOrigin();
    }
};

}  // namespace

TEST_F(CharacterWalk, ACharacterSettlesOnTheGroundAndStopsAtAWall) {
    buildLevel(0.45f);
    btKinematicCharacterController* character = makeCharacter(0.35f);
    btVector3 rest = walk(character, btVector3(0, 0, 0), 30);
    EXPECT_TRUE(character->onGround());
    // Half the cylinder plus the radius above the ground.
    EXPECT_NEAR(rest.y(), 0.7f, 0.01f);

    btVector3 end = walk(character, btVector3(-1, 0, 0), 120);
    // Six units of walking toward a face two units away: the capsule's side rests on it.
    EXPECT_NEAR(end.x(), -2.0f + 0.3f, 0.02f);
    EXPECT_NEAR(end.y(), 0.7f, 0.01f);
    EXPECT_NEAR(end.z(), 0.0f, 0.01f);
}

TEST_F(CharacterWalk, TheLevelsGravityOfNineFallsDownAndKeepsTheCharacterUpright) {
    buildLevel(0.45f);
    btTransform start(btQuaternion(btVector3(0, 1, 0), 0.9f), btVector3(0, 3, 0));
    btKinematicCharacterController* character = makeCharacter(0.001f, start);
    EXPECT_EQ(character->getUp(), btVector3(0, 1, 0));
    EXPECT_FLOAT_EQ(character->getGravity().y(), -9.0f);
    EXPECT_FLOAT_EQ(character->getStepHeight(), 0.001f);

    // Fallen from three units up onto the ground, not risen.
    btVector3 early = walk(character, btVector3(0, 0, 0), 10);
    EXPECT_LT(early.y(), 3.0f);
    btVector3 rest = walk(character, btVector3(0, 0, 0), 80);
    EXPECT_TRUE(character->onGround());
    EXPECT_NEAR(rest.y(), 0.7f, 0.01f);
    // Still facing the way it was made, head up.
    btTransform now = character->getGhostObject()->getWorldTransform();
    EXPECT_NEAR(now.getBasis().getColumn(1).dot(btVector3(0, 1, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(now.getRotation().angleShortestPath(start.getRotation()), 0.0f, 1e-3f);
}

TEST_F(CharacterWalk, ACharacterClimbsALedgeOnlyWhenItsStepHeightAllows) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    // The ledge rises above the rounded bottom of the capsule, so only the step gets it up.
    const Case cases[] = {{0.6f, true}, {0.35f, true}, {0.1f, false}, {0.001f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step height " << c.stepHeight);
        physics.clear();
        buildLevel(0.45f);
        btKinematicCharacterController* character = makeCharacter(c.stepHeight);
        walk(character, btVector3(0, 0, 0), 30);
        btVector3 end = walk(character, btVector3(1, 0, 0), 80);
        if (c.climbs) {
            EXPECT_GT(end.x(), 3.0f);
            EXPECT_NEAR(end.y(), 0.45f + 0.7f, 0.02f);
        } else {
            EXPECT_NEAR(end.x(), 2.0f - 0.3f, 0.02f);
            EXPECT_NEAR(end.y(), 0.7f, 0.02f);
        }
    }
}
