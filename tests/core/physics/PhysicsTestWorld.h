#pragma once
// The physics world as the game steps it, emptied before and after each test.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "core/entity/EntityManager.h"
#include "core/physics/PhysicsSystem.h"

class PhysicsTestWorld : public testing::Test {
protected:
    void SetUp() override {
        entities.destroyAllEntities();
        physics.clear();
    }
    void TearDown() override {
        physics.clear();
        entities.destroyAllEntities();
    }

    static btTransform at(float x, float y, float z) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(x, y, z));
        return t;
    }

    // One fixed update of the game: 1/60 s, at most one substep of 1/60 s.
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) physics.getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    }

    int objectsInWorld() { return physics.getWorld()->getCollisionObjectArray().size(); }

public:
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    EntityManager& entities = EntityManager::getInstance();
};
