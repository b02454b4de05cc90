#pragma once
// A small level for the player's tests, loaded through the World as the game loads a level:
// the player on a grass plate (z 0 to 8) beside a stone plate (z -8 to 0), with respawn points,
// a wall to teleport onto and a forbidden plate. The World's fixed updates are driven with the
// multimedia timer the test moves. Sound runs on the silent output.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/PlayerPlayground.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/render/ModelComponent.h"
#include "platform/clock/Clock.h"
#include "graphics/GraphicsTestDevice.h"
#include "support/LevelFolder.h"

namespace player_level {

// A real device for the meshes and textures, the test's folder as the game's, and the level.
class PlayerLevel : public GraphicsTestDevice {
public:
    static constexpr float step = 1.0f / 60.0f;

protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        GraphicsTestDevice::SetUp();
        folder_ = std::make_unique<LevelFolder>();
        folder_->writePlateMesh("test/plate.mesh", 4);
        folder_->writePlateMesh("test/wall.mesh", 1);
        platform::clock::setTimerSource([this] { return now; });
    }
    void TearDown() override {
        platform::clock::setTimerSource({});
        GraphicsTestDevice::TearDown();
        folder_.reset();
    }

    // Loads the scene as the World loads a level; false when the level has no player.
    bool load(const std::string& scene = playgroundScene) {
        folder_->writeScene("playground", scene);
        World& world = *World::getInstance();
        world.levelName = "playground";
        world.enter();
        return player() && component<AutomatComponent>();
    }

public:
    // World updates of the fixed step.
    void run(int updates) {
        for (int i = 0; i < updates; ++i) {
            now += 16;
            World::getInstance()->update(step);
        }
    }
    // Updates until the player's state is the name; false when it is not within the limit.
    bool runUntilState(const std::string& state, int limit = 1200) {
        for (int i = 0; i < limit; ++i) {
            if (automaton()->getState() == state) return true;
            run(1);
        }
        return automaton()->getState() == state;
    }

    Entity* player() const { return World::getInstance()->player; }
    template <class T>
    T* component() const {
        return EntityManager::getInstance().getComponent<T>(player());
    }
    AUTPlayer* automaton() const { return static_cast<AUTPlayer*>(component<AutomatComponent>()->automat); }
    PlayerControllerComponent* life() const { return component<PlayerControllerComponent>(); }
    ShadowActionsComponent* shadow() const { return component<ShadowActionsComponent>(); }
    AnimationComponent* animation() const { return component<AnimationComponent>(); }
    TransformComponent* transform() const { return component<TransformComponent>(); }
    btVector3 position() const { return *transform()->getPosition(); }
    // Whether the player's character is one of the physics world's objects.
    bool inPhysicsWorld() const {
        auto* character = component<CharacterControllerComponent>();
        return character && character->controller &&
               PhysicsSystem::getInstance().isInWorld(character->controller->getGhostObject());
    }

    uint32_t now = 100000;

private:
    std::unique_ptr<LevelFolder> folder_;
};

}  // namespace player_level
