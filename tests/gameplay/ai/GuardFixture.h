#pragma once
// Guards standing in the game's physics world with walls of boxes around them, for the tests of
// their movement and their trees: a guard is an entity with a transform (and, when asked, the
// character controller the level gives it), walls are static boxes of visible geometry, and the
// waypoint graph starts empty. The World's update time is one fixed step.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>
#include <vector>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/ai/WaypointGraph.h"
#include "platform/clock/Clock.h"

class GuardFixture : public testing::Test {
protected:
    static constexpr float step = 1.0f / 60.0f;

    void SetUp() override {
        entities.destroyAllEntities();
        physics.clear();
        WaypointGraph::getInstance().clear();
        World::getInstance()->frameDt = step;
        World::getInstance()->player = nullptr;
        platform::clock::srand(7);
    }
    void TearDown() override {
        entities.destroyAllEntities();
        BTSystem::getInstance().update(0.0f);
        BTSystem::getInstance().clear();
        physics.clear();
        WaypointGraph::getInstance().clear();
    }

    // A wall from (x0, z0) to (x1, z1) on the ground, two units high.
    btRigidBody* wall(float x0, float z0, float x1, float z1) {
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3((x0 + x1) / 2, 1, (z0 + z1) / 2));
        return physics.createBox(start, btVector3(0, 0, 0), btVector3((x1 - x0) / 2, 1, (z1 - z0) / 2), 0);
    }
    // The wall leaves the world, as a door opens.
    void openWall(btRigidBody* body) { physics.getWorld()->removeRigidBody(body); }
    // Walls on all four sides of the point (x, z), about one unit away, on the ground; the first
    // is the one ahead of a guard there facing +z.
    std::vector<btRigidBody*> boxAround(float x, float z) {
        physics.createPlane(btVector3(0, 0, 0));
        return {wall(x - 1.3f, z + 1.0f, x + 1.3f, z + 1.3f), wall(x - 1.3f, z - 1.3f, x + 1.3f, z - 1.0f),
                wall(x - 1.3f, z - 1.2f, x - 1.0f, z + 1.2f), wall(x + 1.0f, z - 1.2f, x + 1.3f, z + 1.2f)};
    }

    // An entity at (x, 1, z) facing +z, named and tagged as a guard.
    Entity* guardEntity(const std::string& name, float x, float z, bool character = false) {
        Entity* entity = entities.createEntity();
        entity->name = name;
        entity->tag = "ENEMY";
        entities.registerName(entity);
        Matrix placement;
        matrixIdentity(&placement);
        placement._41 = x;
        placement._42 = 1;
        placement._43 = z;
        auto* transform = new TransformComponent(entity, placement);
        entities.addComponent(transform, entity);
        if (character) {
            btKinematicCharacterController* controller = physics.createCharacterController(
                transform->localAsPhysicsTransform(), btVector3(0, 0, 0), btVector3(0.3f, 0.6f, 0.3f),
                PhysicsSystem::characterGroup, -1, 0);
            PhysicsSystem::setCharacterGravity(controller, 9.0f, 0.001f);
            entities.addComponent(new CharacterControllerComponent(entity, controller), entity);
            transform->shareStorage(controller->getGhostObject()->getWorldTransform());
        }
        return entity;
    }
    TransformComponent* transformOf(Entity* entity) { return entities.getComponent<TransformComponent>(entity); }
    EnemyDataComponent* dataOf(Entity* entity) { return entities.getComponent<EnemyDataComponent>(entity); }
    // Turns the entity at once to face the point.
    void face(Entity* entity, const btVector3& point) { transformOf(entity)->turnToward(point, 1000.0f); }
    static btVector3 facing(TransformComponent* transform) {
        btVector3 front;
        transform->getFrontFlipX(front);
        return btVector3(front.x(), front.y(), front.z());
    }
    static btVector3 at(TransformComponent* transform) {
        const btVector3& p = *transform->getPosition();
        return btVector3(p.x(), p.y(), p.z());
    }
    static float groundDistance(const btVector3& a, const btVector3& b) {
        return std::hypot(a.x() - b.x(), a.z() - b.z());
    }
    void stepPhysics() { physics.getWorld()->stepSimulation(step, 1, step); }

    PhysicsSystem& physics = PhysicsSystem::getInstance();
    EntityManager& entities = EntityManager::getInstance();
};
