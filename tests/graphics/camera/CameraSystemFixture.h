/*
 * Sets up the shared singletons that the camera system tests run against, and puts them back
 * afterwards. SetUp empties the entity and physics worlds, makes the player and three camera
 * entities, and hands the cameras to the CameraSystem; addRail and frames then let a test build a
 * rail and step it by hand. The system and the World outlive a test, so TearDown drains the queue,
 * resets the flags and clears the camera and player pointers before it destroys the entities.
 */
#pragma once
// The camera system with a level's three cameras made as the World makes them, a player to
// follow, and render frames of a chosen length.
#include <gtest/gtest.h>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"

class CameraSystemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EntityManager::getInstance().destroyAllEntities();
        PhysicsSystem::getInstance().clear();
        player = EntityManager::getInstance().createEntity();
        Matrix placement;
        matrixIdentity(&placement);
        EntityManager::getInstance().addComponent(new TransformComponent(player, placement), player);
        World::getInstance()->setPlayer(player);

        const Vector3 eye(0, 20, 30), target(0, 0, 0);
        EntityFactory& factory = EntityFactory::getInstance();
        gameplay = factory.createCamera(1, &eye, &target, 65, 4 / 3.0f, 0.25f, 300);
        debug = factory.createCamera(2, &eye, &target, 65, 4 / 3.0f, 0.25f, 300);
        rail = factory.createCamera(3, &eye, &target, 65, 4 / 3.0f, 0.25f, 300);
        system.setGameplayCamera(gameplay);
        system.setDebugCamera(debug);
        system.setRailCamera(rail);
        system.setActiveCamera(gameplay);
        auto* controller = static_cast<CameraController3rd*>(CameraSystem::getCamera(gameplay)->controller);
        controller->setTarget(player);
        controller->reset();
        system.updateActiveCamera(1 / 60.0f);
        // At half a second a frame, a one-second rail without delays takes one updateRails call to
        // start, two to run and one to end.
        World::getInstance()->renderDt = 0.5f;
    }
    void TearDown() override {
        // Whatever is still queued is skipped once no rail is left.
        system.clearRails();
        // The queue does not move without an active camera, and the loop below would then leave
        // its ids to the next test.
        system.setActiveCamera(gameplay);
        for (int i = 0; i < 100 && system.getCurrentRailId() != -1; ++i) system.updateRails();
        system.setRailPaused(false);
        system.setPauseAfterRail(false);
        system.setLetterboxLocked(false);
        system.setActiveCamera(nullptr);
        system.setGameplayCamera(nullptr);
        system.setDebugCamera(nullptr);
        system.setRailCamera(nullptr);
        // A derived fixture may have installed a lambda that captures its own this pointer, which
        // must not be called once that object is gone.
        system.setKillNameSource({});
        World::getInstance()->setPlayer(nullptr);
        World::getInstance()->renderDt = 0;
        EntityManager::getInstance().destroyAllEntities();
        PhysicsSystem::getInstance().clear();
    }

    // A rail of four eye and look-at points along x, with its timing.
    void addRail(int id, float duration, float startDelay = 0, float finishDelay = 0) {
        // The run goes from point 1 to point 2, so the eye's x moves from 1 to about 2.
        for (int i = 0; i < 4; ++i) {
            system.addRailPosition(id, Vector4(float(i), 5, float(id), 0));
            system.addRailLookAt(id, Vector4(float(i), 0, float(id) - 10, 0));
        }
        RailTiming timing;
        timing.duration = duration;
        timing.startDelay = startDelay;
        timing.finishDelay = finishDelay;
        system.setRailTiming(id, timing, false, false);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) system.updateRails();
    }
    Camera* railCamera() { return CameraSystem::getCamera(rail); }

    CameraSystem& system = CameraSystem::getInstance();
    Entity* player = nullptr;
    Entity* gameplay = nullptr;
    Entity* debug = nullptr;
    Entity* rail = nullptr;
};
