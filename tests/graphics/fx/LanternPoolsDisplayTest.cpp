// The lanterns and braziers of the levels as the game draws and counts them after "Start": the
// pool of light each one draws on the ground is the ground where a player standing there is
// counted lit. Across the pool's rim, a tenth of a metre apart, the ground shows the light (the
// frame against the same frame with that light off) where a player standing there would be
// illuminated, the aim refuses a teleport there and a player put there is illuminated; past the
// rim the light changes nothing on the screen, the aim takes the ground and a player there is
// not lit by it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/StandingFeet.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "platform/gfx/Effect.h"
#include "support/GameFrames.h"
#include "support/ScreenPoints.h"

namespace {

// A spot on the ground at a distance from a light's foot, and whether a player standing there
// is within the light's reach.
struct Spot {
    float fromTheFoot;
    bool inThePool;
};

class LanternPools : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        // The level as it is played: its story's triggers stay off and its guards (and their
        // lanterns) stand still.
        DebugFlags::getInstance().triggersOn = false;
        DebugFlags::getInstance().aiPaused = true;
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
    // Whether the game counts a player standing on the level ground point lit by a point light.
    static bool standingThereIsLit(const Vector3& ground) {
        btVector3 feet;
        EXPECT_TRUE(feetStandingOn(btVector3(ground.x, ground.y, ground.z), btVector3(0, 1, 0), feet));
        return LightManager::getInstance().isLitByPointLight(feet, 0.0f);
    }
    // The distance from the foot along `away` at which a player standing there stops being lit,
    // to the centimetre.
    static float rimAlong(const Vector3& foot, const Vector3& away) {
        float reach = 0.0f;
        for (float d = 0.0f; d < 8.0f; d += 0.01f)
            if (standingThereIsLit(foot + away * d)) reach = d;
        return reach;
    }

    // For each light: the spots on the ground between its foot and the open ground on the side
    // it is seen from (aslant toward the level's middle): well
    // inside its pool, from half a metre inside its rim to half a metre past it a tenth of a
    // metre apart, and well past it.
    void checkThePools(const std::vector<std::string>& lights, bool playerInPlay) {
        CameraSystem& cameras = CameraSystem::getInstance();
        AUTPlayer* player = automaton();
        ASSERT_NE(player, nullptr);
        for (const std::string& name : lights) {
            SCOPED_TRACE(name);
            Entity* entity = named(name);
            auto* light = entity ? EntityManager::getInstance().getComponent<LightComponent>(entity) : nullptr;
            ASSERT_NE(light, nullptr);
            const Vector3 lamp = placeOf(entity);
            const Vector3 foot(lamp.x, 0, lamp.z);
            const Vector3 away = Vector3(lamp.x > 0 ? -1.0f : 1.0f, 0, lamp.z > 0 ? -1.0f : 1.0f) * (1.0f / std::sqrt(2.0f));
            const auto spotAt = [&](float distance) { return foot + away * distance; };
            const float rim = rimAlong(foot, away);
            ASSERT_GT(rim, 1.5f) << "the light reaches a player standing round it";
            std::vector<Spot> spots = {{0.6f * rim, true}, {rim + 1.2f, false}};
            for (int step = -5; step <= 5; ++step)
                if (step != 0) spots.push_back({rim + 0.1f * float(step), step < 0});

            // What the screen shows: the light's foot seen from the open ground, its light on and off.
            cameras.setActiveCamera(cameras.getRailCamera());
            look(cameras.getRailCamera(), foot + away * 7.0f + Vector3(0, 4, 0), foot + Vector3(0, 0.5f, 0))
                ->update(1.0f / 60.0f);
            const std::vector<uint32_t> lit = frame();
            light->enabled = false;
            const std::vector<uint32_t> unlit = frame();
            light->enabled = true;

            for (const Spot& spot : spots) {
                SCOPED_TRACE("at " + std::to_string(spot.fromTheFoot) + " m from the foot, the rim at " +
                             std::to_string(rim) + " m");
                const Vector3 ground = spotAt(spot.fromTheFoot);
                ASSERT_EQ(standingThereIsLit(ground), spot.inThePool);
                const long pixel = pixelShowing(ground, W, H);
                ASSERT_GE(pixel, 0);
                const long added = brightnessAround(lit, W, H, pixel, 1) - brightnessAround(unlit, W, H, pixel, 1);
                if (spot.inThePool)
                    EXPECT_GT(added, 9 * 12) << "the ground shows lit";
                else
                    EXPECT_EQ(added, 0) << "the light changes nothing on the ground";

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
                ASSERT_LT(btVector3(stands.x() - ground.x, 0, stands.z() - ground.z).length(), 0.02f) << "the player stands there";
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

TEST_F(LanternPools, TheCourtyardsBraziersLightTheGroundWhereTheirLightCounts) {
    ASSERT_TRUE(start("patio"));
    checkThePools({"luz_brasero_01", "luz_brasero_02", "luz_brasero_03", "luz_brasero_04"}, true);
}

TEST_F(LanternPools, ThePoolsAreMeasuredFromTheFeetOfAPlayerStandingOnTheGround) {
    ASSERT_TRUE(start("patio"));
    // The height over the surface from which the pools are drawn, and where the game asks the
    // lights about a player standing on level ground.
    float drawnFrom = 0.0f;
    ASSERT_TRUE(platform::gfx::succeeded(application.effect->getFloat("FeetHeight", &drawnFrom)));
    btVector3 feet;
    ASSERT_TRUE(feetStandingOn(btVector3(3, 0, 5), btVector3(0, 1, 0), feet));
    EXPECT_NEAR(drawnFrom, feet.y(), 0.005f);
}

}  // namespace
