#pragma once
// The World on a small level of the test's, on a real device (the characters' meshes are made
// on it, and the player's body is measured from its mesh), updated with the fixed step while
// the test moves the multimedia timer: the real seconds between updates that the crow and the
// goddess run on.
#include <gtest/gtest.h>

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/WaypointGraph.h"
#include "graphics/GraphicsTestDevice.h"
#include "platform/clock/Clock.h"
#include "support/LevelFolder.h"

// The player standing on open ground, facing -z; more objects may follow.
inline std::string playerLevel(const std::string& more = "") {
    return R"(<scene subFile="story">
  <obj><name>player</name><type>PLAYER</type><transform>-1 0 0 0 1 0 0 0 -1 0 1 10</transform>
    <model><character>shadow</character><aabb>-0.54 -0.9 -0.3 0.54 0.9 0.3</aabb>
      <mat><material_name>tech_skin</material_name><diffuse>personajes\sombra</diffuse></mat></model>
    <physics shape="CHARACTER"/></obj>
  <obj><name>ground</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform><physics shape="PLANE"/></obj>
)" + more + "</scene>";
}

class StoryWorld : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<LevelFolder>();
        platform::clock::setTimerSource([this] { return now; });
        WaypointGraph::getInstance().clear();
        WaypointGraph::getInstance().finalNodeId = -1;
    }
    void TearDown() override {
        world().unloadLevel();
        WaypointGraph::getInstance().clear();
        WaypointGraph::getInstance().finalNodeId = -1;
        platform::clock::setTimerSource({});
        GraphicsTestDevice::TearDown();
        folder.reset();
    }

    World& world() { return *World::getInstance(); }
    void enter(const std::string& level, const std::string& xml) {
        folder->writeScene(level, xml);
        world().levelName = level;
        world().enter();
    }
    // One update of the World, `ms` milliseconds of real time after the last.
    void update(uint32_t ms = 17) {
        now += ms;
        world().update(1.0f / 60.0f);
    }
    Entity* named(const std::string& name) { return EntityManager::getInstance().findEntityByName(name); }
    TransformComponent* transformOf(Entity* entity) {
        return EntityManager::getInstance().getComponent<TransformComponent>(entity);
    }
    btVector3 positionOf(Entity* entity) { return *transformOf(entity)->getPosition(); }
    SoundInstance* sound(const std::string& name) { return SoundSystem::getInstance().findSoundInstance(name); }

    std::unique_ptr<LevelFolder> folder;
    uint32_t now = 100000;
};

// x, y and z within the tolerance.
inline testing::AssertionResult near(const btVector3& a, const btVector3& b, float tolerance = 1e-4f) {
    if ((a - b).length() <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") is not (" << b.x()
                                       << ", " << b.y() << ", " << b.z() << ")";
}
