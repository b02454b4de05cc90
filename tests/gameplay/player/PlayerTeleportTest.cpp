// The teleport as the player's states fly it: the target checked and a landing point searched
// beside it, the flight of half a unit per step with one arrival effect, then the arrival on a
// floor (the stele, back in the world once, on shadow at frame 20) or on a wall (one step
// blended, then off the wall facing away from it, falling to the ground).
#include <gtest/gtest.h>

#include <cmath>

#include "gameplay/player/PlayerLevel.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"

using player_level::PlayerLevel;

namespace {

class PlayerTeleport : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        run(60);
    }
    // The aim as the aiming stance leaves it on a surface point.
    void aimAt(const btVector3& point, const btVector3& normal) {
        shadow()->target = point;
        shadow()->targetNormal = normal;
        shadow()->targetFound = true;
        shadow()->validateTarget();
    }
    int arrivalEffects() {
        int n = 0;
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>())
            n += effect->kind == 11;
        return n;
    }
    // Steps until the state changes from the one given; the steps taken.
    int stepsIn(const std::string& state, int limit = 200) {
        int steps = 0;
        while (automaton()->getState() == state && steps < limit) {
            run(1);
            ++steps;
        }
        return steps;
    }
};

TEST_F(PlayerTeleport, ATargetOnOpenGroundLandsAboveItClearOfTheFloor) {
    aimAt(btVector3(0, 0, -3), btVector3(0, 1, 0));
    ASSERT_TRUE(shadow()->targetValid);
    // Up from the floor by a quarter of the height until the ray down no longer reaches it.
    const float up = shadow()->playerHeight * 0.25f;
    EXPECT_NEAR(shadow()->destination.y(), shadow()->playerRadius + 2 * up, 1e-4f);
    EXPECT_NEAR(shadow()->destination.x(), 0.0f, 1e-5f);
    EXPECT_NEAR(shadow()->destination.z(), -3.0f, 1e-5f);
    EXPECT_TRUE(shadow()->canTeleport());

    // With 25 life exactly there is not enough for it.
    life()->life = 25.0f;
    EXPECT_FALSE(shadow()->canTeleport());
}

TEST_F(PlayerTeleport, TheAimRayAcceptsNeitherForbiddenNorTorchLitSurfaces) {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
    shadow()->enableAiming();
    const struct {
        const char* surface;
        Vector4 eye, at;
        bool torch, found;
    } cases[] = {
        {"the stone", {0, 4, -3, 0}, {0, 0, -3.01f, 0}, false, true},
        {"the forbidden plate", {12, 4, 4, 0}, {12, 0, 3.99f, 0}, false, false},
        {"the stone by a torch", {1, 4, -5, 0}, {1, 0, -5.01f, 0}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surface);
        if (c.torch) EntityFactory::getInstance().createPointLight(Vector4(1, 0.5f, -5, 1), Vector4(1, 1, 1, 1), 1, 2, true);
        camera->lookAt(c.eye, c.at, Vector4(0, 1, 0, 0));
        shadow()->pickTarget();
        EXPECT_EQ(shadow()->targetFound, c.found);
        EXPECT_EQ(shadow()->target.isZero(), !c.found);
        EXPECT_TRUE(shadow()->aimLight->enabled) << "the aim light marks the point either way";
        EXPECT_NEAR(shadow()->aimPoint.x(), c.at.x, 0.05f);
        EXPECT_NEAR(shadow()->aimPoint.y(), 0.0f, 0.05f);
        if (c.found) {
            EXPECT_NEAR(shadow()->targetNormal.y(), 1.0f, 1e-4f);
        }
    }
    // Nothing within the ray's ten units: no target and no aim light.
    camera->lookAt(Vector4(0, 4, 0, 0), Vector4(0, 9, 0, 0), Vector4(0, 0, 1, 0));
    shadow()->pickTarget();
    EXPECT_FALSE(shadow()->targetFound);
    EXPECT_FALSE(shadow()->aimLight->enabled);
}

// A player landing on a floor stands there, and is counted lit at its feet; blended into a wall
// it is counted at the wall's point. Two torches: one over the stone whose reach ends between the
// stone and the feet of a player standing on it, one by the wall whose reach ends between the
// wall's point and a point as far above it.
TEST_F(PlayerTeleport, TheAimRefusesAFloorWhereAPlayerStandingThereWouldBeTorchLit) {
    Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
    shadow()->enableAiming();
    EntityFactory::getInstance().createPointLight(Vector4(2, 1.2f, -5, 1), Vector4(1, 1, 1, 1), 1, 1.0f, true);
    EntityFactory::getInstance().createPointLight(Vector4(-3, 2.9f, 4, 1), Vector4(1, 1, 1, 1), 1, 1.3f, true);
    const struct {
        const char* surface;
        Vector4 eye, at;
        bool found;
    } cases[] = {
        {"the stone under the torch, its feet within reach", {2, 4, -3, 0}, {2, 0, -5.01f, 0}, false},
        {"the stone aside, its feet out of reach", {2, 4, -3, 0}, {2, 0, -5.71f, 0}, true},
        {"the wall by the other torch, out of its reach", {0, 1.5f, 4, 0}, {-3.5f, 1.5f, 4, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surface);
        camera->lookAt(c.eye, c.at, Vector4(0, 1, 0, 0));
        shadow()->pickTarget();
        EXPECT_EQ(shadow()->targetFound, c.found);
        EXPECT_EQ(shadow()->target.isZero(), !c.found);
        EXPECT_TRUE(shadow()->aimLight->enabled) << "the aim light marks the point either way";
    }
    // A player standing on the stone under the torch is illuminated there, and aside it is not.
    btKinematicCharacterController* character = component<CharacterControllerComponent>()->controller;
    for (const auto& c : {cases[0], cases[1]}) {
        SCOPED_TRACE(c.surface);
        character->warp(btVector3(c.at.x, 1.0f, c.at.z));
        run(30);
        EXPECT_EQ(shadow()->visibility == ShadowActionsComponent::Illuminated, !c.found);
    }
}

// The moon low in the west: the wall (4 high, its east face at x = -3.3) shades the grass east of
// it, the less far the higher the point. At x = 0.5 the grass is in its shadow 0.05 over the
// surface, but the feet of a player standing there are in the moonlight.
TEST_F(PlayerTeleport, AFloorTargetIsValidOnlyWhereAPlayerStandingThereWouldBeOnShadow) {
    EntityFactory::getInstance().createDirectionalLight(Vector3(0.7071f, -0.7071f, 0), Vector4(1, 1, 1, 1), 1.0f);
    const struct {
        const char* where;
        float x;
        bool valid;
    } cases[] = {
        {"deep in the wall's shadow", 0.2f, true},
        {"in its shadow at the surface, the feet in the moonlight", 0.5f, false},
        {"in the moonlight", 0.8f, false},
    };
    btKinematicCharacterController* character = component<CharacterControllerComponent>()->controller;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        aimAt(btVector3(c.x, 0, 4), btVector3(0, 1, 0));
        EXPECT_EQ(shadow()->targetValid, c.valid);
        // A player standing there.
        character->warp(btVector3(c.x, 1.0f, 4));
        run(30);
        EXPECT_NEAR(position().x(), c.x, 0.01f);
        EXPECT_EQ(shadow()->visibility, c.valid ? ShadowActionsComponent::OnShadow : ShadowActionsComponent::Visible);
    }
}

TEST_F(PlayerTeleport, TheFlightEndsOnTheFloorBackInTheWorldOnce) {
    aimAt(btVector3(0, 0, -3), btVector3(0, 1, 0));
    ASSERT_TRUE(shadow()->targetValid);
    const btVector3 destination = shadow()->destination;
    const float distance = (destination - position()).length();
    automaton()->changeState("accelerateTeleport");
    run(1);
    ASSERT_EQ(automaton()->getState(), "teleporting");
    EXPECT_TRUE(automaton()->floorTarget);
    EXPECT_FALSE(inPhysicsWorld());
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::Teleporting);
    EXPECT_FALSE(component<ModelComponent>()->enabled);

    const btVector3 before = position();
    run(1);
    EXPECT_NEAR((position() - before).length(), 0.5f, 1e-4f) << "half a unit a step";
    const int steps = 1 + stepsIn("teleporting");
    EXPECT_NEAR(float(steps), std::ceil(distance / 0.5f), 1.0f);
    ASSERT_EQ(automaton()->getState(), "brakeTeleport");
    EXPECT_EQ(arrivalEffects(), 1) << "one arrival effect a teleport";
    EXPECT_NEAR(position().distance(destination), 0.0f, 1e-4f) << "it snaps onto the landing point";
    EXPECT_TRUE(shadow()->wallPoint == shadow()->target);
    EXPECT_TRUE(component<ModelComponent>()->enabled);

    run(1);
    EXPECT_TRUE(inPhysicsWorld()) << "back in the world at the arrival's first step";
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::Teleporting) << "on shadow only at frame 20";
    ASSERT_TRUE(runUntilState("idleBasic", 120));
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_NEAR(position().z(), -3.0f, 0.05f);
    run(60);
    EXPECT_NEAR(position().y(), 0.9f, 0.05f) << "standing on the stone";
}

TEST_F(PlayerTeleport, AWallTargetBlendsForOneStepThenFallsFacingAway) {
    // The wall's face toward +x.
    aimAt(btVector3(-3.3f, 1.5f, 4.0f), btVector3(1, 0, 0));
    ASSERT_TRUE(shadow()->targetValid);
    EXPECT_GE(shadow()->destination.x(), -3.3f + shadow()->playerRadius - 1e-3f);
    life()->life = 0.1f;
    automaton()->changeState("accelerateTeleport");
    run(1);
    EXPECT_FALSE(automaton()->floorTarget);
    stepsIn("teleporting");
    ASSERT_EQ(automaton()->getState(), "blendedWall");
    run(1);
    EXPECT_EQ(automaton()->getState(), "leavingShadowWall");
    EXPECT_FLOAT_EQ(life()->life, 0.0f) << "the wall's cost takes life no lower than 0";
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow) << "off the wall on shadow";
    run(1);
    EXPECT_EQ(automaton()->getState(), "falling");
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_TRUE(component<ModelComponent>()->enabled);
    btVector3 facing;
    transform()->getFrontFlipX(facing);
    EXPECT_NEAR(facing.x(), 1.0f, 1e-3f) << "facing away from the wall";
    ASSERT_TRUE(runUntilState("idleBasic", 600)) << "falling, landing, grounding: " << automaton()->getState()
                                                  << " at " << position().x() << " " << position().y() << " "
                                                  << position().z();
    EXPECT_NEAR(position().y(), 0.9f, 0.05f);
    EXPECT_GT(position().x(), -3.3f);
}

}  // namespace
