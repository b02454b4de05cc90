// The lanterns of the levels as the game draws and counts them after "Start": the pool of light
// each one draws on the ground is the ground where the game counts its light. Where the ground
// shows lit (the frame against the same frame with that lantern's light off), the aim refuses a
// teleport and a player standing there is illuminated; past the pool's rim the lantern changes
// nothing on the screen, the aim takes the ground and a player there is not lit by it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "support/GameFrames.h"
#include "support/ScreenPoints.h"

namespace {

// Distances across the ground from a lantern's foot (its light at 2.62 m), and whether its pool
// takes them in: well inside, near the rim, and a little and well past it.
struct Spot {
    float fromTheFoot;
    bool inThePool;
};
const Spot spots[] = {{1.0f, true}, {2.0f, true}, {2.8f, true}, {3.4f, false}, {4.5f, false}};

class LanternPools : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The level as it is played: its story's triggers stay off.
        DebugFlags::getInstance().triggersOn = false;
    }

    Entity* named(const std::string& name) { return EntityManager::getInstance().findEntityByName(name); }
    Vector3 placeOf(Entity* entity) {
        auto* transform = entity ? EntityManager::getInstance().getComponent<TransformComponent>(entity) : nullptr;
        if (!transform) return Vector3(0, 0, 0);
        const btVector3* p = transform->getPosition();
        return Vector3(p->x(), p->y(), p->z());
    }
    AUTPlayer* automaton() {
        Entity* player = World::getInstance()->player;
        auto* component = player ? EntityManager::getInstance().getComponent<AutomatComponent>(player) : nullptr;
        return component ? static_cast<AUTPlayer*>(component->automat) : nullptr;
    }
    // Points the camera; its controller, if it has one, is left out until the next pass.
    static Camera* look(Entity* cameraEntity, const Vector3& eye, const Vector3& target) {
        Camera* camera = CameraSystem::getCamera(cameraEntity);
        camera->lookAt(Vector4(eye, 0), Vector4(target, 0), Vector4(0, 1, 0, 0));
        return camera;
    }
    // For each lantern: the spots on the ground between its foot and the open ground on the
    // side it is seen from (toward the street's or the walk's middle, x = 0).
    void checkThePools(const std::vector<std::string>& lanterns, bool playerInPlay) {
        CameraSystem& cameras = CameraSystem::getInstance();
        AUTPlayer* player = automaton();
        ASSERT_NE(player, nullptr);
        for (const std::string& name : lanterns) {
            SCOPED_TRACE(name);
            Entity* entity = named(name);
            auto* light = entity ? EntityManager::getInstance().getComponent<LightComponent>(entity) : nullptr;
            ASSERT_NE(light, nullptr);
            const Vector3 lamp = placeOf(entity);
            const Vector3 foot(lamp.x, 0, lamp.z);
            const float side = lamp.x > 0 ? -1.0f : 1.0f;
            const Vector3 away = Vector3(side, 0, side) * (1.0f / std::sqrt(2.0f));
            const auto spotAt = [&](float distance) { return foot + away * distance; };

            // What the screen shows: the lantern seen from the open ground, its light on and off.
            cameras.setActiveCamera(cameras.getRailCamera());
            look(cameras.getRailCamera(), foot + away * 7.0f + Vector3(0, 4, 0), foot + Vector3(0, 0.5f, 0))
                ->update(1.0f / 60.0f);
            const std::vector<uint32_t> lit = frame();
            light->enabled = false;
            const std::vector<uint32_t> unlit = frame();
            light->enabled = true;

            for (const Spot& spot : spots) {
                SCOPED_TRACE("at " + std::to_string(spot.fromTheFoot) + " m from the foot");
                const Vector3 ground = spotAt(spot.fromTheFoot);
                const long pixel = pixelShowing(ground, W, H);
                ASSERT_GE(pixel, 0);
                const long added = brightnessAround(lit, W, H, pixel, 1) - brightnessAround(unlit, W, H, pixel, 1);
                if (spot.inThePool)
                    EXPECT_GT(added, 9 * 12) << "the ground shows lit";
                else
                    EXPECT_EQ(added, 0) << "the lantern changes nothing on the ground";

                // The aim from a little way off, down onto the spot.
                look(cameras.getGameplayCamera(), ground + away * 3.0f + Vector3(0, 2.5f, 0), ground);
                player->shadowActions->pickTarget();
                ASSERT_LT((player->shadowActions->aimPoint - btVector3(ground.x, ground.y, ground.z)).length(), 0.2f)
                    << "the aim falls on the spot";
                EXPECT_EQ(player->shadowActions->targetFound, !spot.inThePool) << "a teleport there is refused in the pool";

                if (!playerInPlay) continue;
                // A player standing there.
                player->transform->setPosition(btVector3(ground.x, 1.0f, ground.z));
                pass();
                const btVector3 stands = *player->transform->getPosition();
                ASSERT_LT(btVector3(stands.x() - ground.x, 0, stands.z() - ground.z).length(), 0.2f) << "the player stands there";
                EXPECT_EQ(player->shadowActions->visibility == ShadowActionsComponent::Illuminated, spot.inThePool)
                    << "visibility " << player->shadowActions->visibility;
            }
        }
    }
};

TEST_F(LanternPools, TheVillagesLanternsLightTheGroundWhereTheirLightCounts) {
    ASSERT_TRUE(start("aldea"));
    checkThePools({"luz_farol_01", "luz_farol_02", "luz_farol_03"}, true);
}

TEST_F(LanternPools, TheCemeterysLanternsLightTheGroundWhereTheirLightCounts) {
    // Before its birth the player is not in the level; the aim is asked all the same.
    ASSERT_TRUE(start("cementerio"));
    checkThePools({"point light025", "point light026"}, false);
}

}  // namespace
