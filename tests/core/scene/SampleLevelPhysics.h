#pragma once
// A level shipped with the game, loaded with its physics for a test: the entities, the physics
// world, the fades and the player made afresh for each test and taken down after it, and the
// world's fixed updates as far as physics and triggers go.
#include <gtest/gtest.h>

#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <string>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/TriggerSystem.h"
#include "graphics/GraphicsTestDevice.h"

class SampleLevelPhysics : public GraphicsTestDevice {
protected:
    static constexpr float step = 1.0f / 60.0f;

    void SetUp() override {
        GraphicsTestDevice::SetUp();
        entities.destroyAllEntities();
        physics.clear();
        FadeManager::getInstance().clear();
        World::getInstance()->player = nullptr;
    }
    void TearDown() override {
        World::getInstance()->player = nullptr;
        TriggerSystem::getInstance().clearRemovals();
        FadeManager::getInstance().clear();
        entities.destroyAllEntities();
        physics.clear();
        GraphicsTestDevice::TearDown();
    }

    void load(const std::string& level) {
        TSceneManager* loader = TSceneManager::getInstance();
        ASSERT_TRUE(loader->xmlParseFile("data/scenes/" + level + ".xml")) << loader->lastError;
    }
    Entity* named(const std::string& name) { return entities.findEntityByName(name); }
    btKinematicCharacterController* playerController() {
        Entity* player = World::getInstance()->player;
        auto* character = player ? entities.getComponent<CharacterControllerComponent>(player) : nullptr;
        return character ? character->controller : nullptr;
    }
    btVector3 playerPosition() { return *entities.getComponent<TransformComponent>(World::getInstance()->player)->getPosition(); }
    // The world's fixed updates as far as they concern physics and triggers.
    void update(int times) {
        for (int i = 0; i < times; ++i) {
            physics.getWorld()->stepSimulation(step, 1, step);
            TriggerSystem::getInstance().update(step);
        }
    }

    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
};
