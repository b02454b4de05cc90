// The gameplay camera behind a player entity, driven by mouse and stick values as the input
// manager leaves them for a step, with walls from the physics world.
#include <gtest/gtest.h>

#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/physics/PhysicsTestWorld.h"
#include "core/scene/ConfigManager.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/math/MathExpect.h"

namespace {

constexpr float fixedStep = 1 / 60.0f;

class ThirdPersonCamera : public PhysicsTestWorld {
protected:
    void SetUp() override {
        PhysicsTestWorld::SetUp();
        player = entities.createEntity();
        Matrix placement;
        matrixIdentity(&placement);
        transform = new TransformComponent(player, placement);
        entities.addComponent(transform, player);
        component = std::make_unique<CameraComponent>(nullptr, 1, Vector4(0, 20, 30, 0), Vector4(0, 0, 0, 0), 65,
                                                      4 / 3.0f, 0.25f, 300);
        camera = &component->camera;
        controller = static_cast<CameraController3rd*>(camera->controller);
        controller->setTarget(player);
        controller->reset();
        input().mouseDeltaX = input().mouseDeltaY = 0;
        input().rightStickX = input().rightStickY = 0;
    }
    void TearDown() override {
        CameraSystem::getInstance().setIntroLock(false);
        input().mouseDeltaX = input().mouseDeltaY = 0;
        input().rightStickX = input().rightStickY = 0;
        ConfigManager::getInstance().invertX = ConfigManager::getInstance().invertY = 1;
        component.reset();
        PhysicsTestWorld::TearDown();
    }
    static InputManager& input() { return *InputManager::getInstance(); }
    void updates(int count) {
        for (int i = 0; i < count; ++i) controller->update(fixedStep);
    }
    // The angle of the view below (negative) or above the horizontal, in degrees.
    float elevation() const { return std::asin(controller->viewDir.y) * 180.0f / 3.14159265f; }

    Entity* player = nullptr;
    TransformComponent* transform = nullptr;
    std::unique_ptr<CameraComponent> component;
    Camera* camera = nullptr;
    CameraController3rd* controller = nullptr;
};

TEST_F(ThirdPersonCamera, ResetFramesTheTargetFromBehindItsFacing) {
    // Turned about the vertical: the front row holds the facing with x negated, and a scale on
    // it is normalised away in the target's own matrix.
    Matrix& m = *transform->local;
    m.m[2][0] = -1.2f, m.m[2][1] = 0, m.m[2][2] = 1.6f;
    m.m[3][0] = 5, m.m[3][1] = 1, m.m[3][2] = -2;
    controller->reset();
    EXPECT_NEAR(m.m[2][0], -0.6f, 1e-6f);
    EXPECT_NEAR(m.m[2][2], 0.8f, 1e-6f);
    expectNear(controller->viewDir, Vector4(0.6f, 0, 0.8f, 0));
    expectNear(controller->horizontalDir, Vector4(0.6f, 0, 0.8f, 0));
    expectNear(controller->eye, Vector4(5 - 0.6f * 1.8f, 1, -2 - 0.8f * 1.8f, 0));
    EXPECT_EQ(controller->distance, 1.8f);
    EXPECT_EQ(controller->shoulder, 0.4f);
    EXPECT_EQ(controller->lookHeight, 0.55f);

    controller->update(fixedStep);
    // The look point: 0.55 above the target and 0.4 toward the view's left (up x viewDir).
    const Vector4 look(5 + 0.4f * 0.8f, 1.55f, -2 - 0.4f * 0.6f, 0);
    expectNear(camera->target, look);
    expectNear(camera->eye, look - controller->viewDir * 1.8f);
}

TEST_F(ThirdPersonCamera, AWallPullsTheDistanceTargetInAndTheDistanceEasesToIt) {
    // A thin wall across z = -1 between the player at the origin and the wanted eye.
    physics.createBox(at(0, 0, -1), btVector3(0, 0, 0), btVector3(10, 10, 0.05f), 0);
    controller->update(fixedStep);
    // Look point (0.4, 0.55, 0); wanted eye 1.8 behind it; the ray from the player's origin
    // meets the wall's face z = -0.95; the eye may come 30 % of the way back toward the player.
    const Vector3 look(0.4f, 0.55f, 0), wanted(0.4f, 0.55f, -1.8f);
    const Vector3 hit = wanted * (0.95f / 1.8f);
    const Vector3 pulled = hit * 0.7f;
    const Vector3 toLook = pulled - look;
    const float expected = vec3Length(&toLook);
    EXPECT_NEAR(controller->distanceTarget, expected, 1e-3f);
    EXPECT_NEAR(camera->distance, 1.8f, 1e-4f);  // this update still used the eased distance

    // Then 10 % of the remaining way per update.
    updates(9);
    EXPECT_NEAR(controller->distance, expected + (1.8f - expected) * std::pow(0.9f, 9.0f), 1e-3f);
    EXPECT_NEAR(camera->distance, controller->distance, 1e-3f);
    updates(100);
    EXPECT_NEAR(camera->distance, expected, 1e-3f);
}

TEST_F(ThirdPersonCamera, WithoutAWallTheDesiredDistanceHolds) {
    controller->setCloseFraming();
    controller->update(fixedStep);
    EXPECT_EQ(controller->distanceTarget, 0.8f);
    EXPECT_EQ(controller->lookHeightTarget, 0.5f);
    updates(100);
    EXPECT_NEAR(controller->distance, 0.8f, 1e-3f);
    EXPECT_NEAR(controller->lookHeight, 0.5f, 1e-3f);
    controller->setNormalFraming();
    EXPECT_EQ(controller->distanceTarget, 1.8f);
    EXPECT_EQ(controller->lookHeightTarget, 0.55f);
}

TEST_F(ThirdPersonCamera, SetDistanceAcceptsMinusOneAndTheRangeOnly) {
    const struct {
        float given, expected;
    } cases[] = {{-1, 1.8f}, {0.1f, 3}, {12, 3}, {5, 5}, {0.2f, 0.2f}, {10, 10}, {-2, 3}};
    for (const auto& c : cases) {
        controller->distanceTarget = 3;
        controller->setDistance(c.given);
        EXPECT_EQ(controller->distanceTarget, c.expected) << c.given;
    }
    // The collision step of the next update replaces the target, so the value steers only that
    // update's easing.
    controller->setDistance(5);
    controller->update(fixedStep);
    EXPECT_NEAR(controller->distance, 5 * 0.1f + 1.8f * 0.9f, 1e-5f);
    EXPECT_EQ(controller->distanceTarget, 1.8f);
}

TEST_F(ThirdPersonCamera, MousePitchStopsShortOfSixtyDegreesEitherWay) {
    controller->update(fixedStep);
    input().mouseDeltaY = 100;  // 100 * 0.1 / 60: about 9.5 degrees a step, downward
    updates(30);
    EXPECT_LT(elevation(), -60 + 9.6f);
    EXPECT_GT(elevation(), -60.0f);
    EXPECT_GT(vec4Dot(&controller->horizontalDir, &controller->viewDir), 0.5f);
    input().mouseDeltaY = -100;
    updates(30);
    EXPECT_GT(elevation(), 60 - 9.6f);
    EXPECT_LT(elevation(), 60.0f);
}

TEST_F(ThirdPersonCamera, YawKeepsTheElevation) {
    controller->update(fixedStep);
    input().mouseDeltaY = 30;
    updates(3);
    input().mouseDeltaY = 0;
    const float pitched = controller->viewDir.y;
    ASSERT_LT(pitched, -0.1f);
    input().mouseDeltaX = 50;
    updates(10);
    EXPECT_NEAR(controller->viewDir.y, pitched, 1e-5f);
    EXPECT_EQ(controller->horizontalDir.y, 0.0f);
    // Mouse to the right turns the view to the right (clockwise seen from above): from +z
    // toward -x, 50 * 0.1 / 60 radians a step.
    const float turned = 10 * 50 * 0.1f / 60;
    expectNear(controller->horizontalDir, Vector4(-std::sin(turned), 0, std::cos(turned), 0), 1e-4f);
    // The stick turns the same way, at 2 radians per second at full deflection.
    input().mouseDeltaX = 0;
    input().rightStickX = 1;
    updates(6);
    const float more = turned + 6 * 2.0f / 60;
    expectNear(controller->horizontalDir, Vector4(-std::sin(more), 0, std::cos(more), 0), 1e-4f);
}

// Each look input alone, with the launcher's axis signs: mouse and stick to the right turn the
// view to the right (from +z toward -x), the mouse down and the stick up tilt it down and up,
// and an inverted axis turns each the other way.
TEST_F(ThirdPersonCamera, LookInputsTurnTheViewByTheirSignsAndTheInvertedAxes) {
    constexpr int steps = 6;
    const struct {
        const char* input;
        int mouseX, mouseY;
        float stickX, stickY;
        int invertX, invertY;
        float yawPerStep;  // radians to the right
        int tilt;          // +1 up, -1 down, 0 level
    } cases[] = {
        {"mouse right", 40, 0, 0, 0, 1, 1, 40 * 0.1f / 60, 0},
        {"mouse right, X inverted", 40, 0, 0, 0, -1, 1, -40 * 0.1f / 60, 0},
        {"mouse left", -40, 0, 0, 0, 1, 1, -40 * 0.1f / 60, 0},
        {"stick right", 0, 0, 0.5f, 0, 1, 1, 0.5f * 2.0f / 60, 0},
        {"stick right, X inverted", 0, 0, 0.5f, 0, -1, 1, -0.5f * 2.0f / 60, 0},
        {"stick right, Y inverted", 0, 0, 0.5f, 0, 1, -1, 0.5f * 2.0f / 60, 0},
        {"mouse down", 0, 40, 0, 0, 1, 1, 0, -1},
        {"mouse down, Y inverted", 0, 40, 0, 0, 1, -1, 0, 1},
        {"mouse down, X inverted", 0, 40, 0, 0, -1, 1, 0, -1},
        {"stick up", 0, 0, 0, 1, 1, 1, 0, 1},
        {"stick up, Y inverted", 0, 0, 0, 1, 1, -1, 0, -1},
        {"stick down", 0, 0, 0, -1, 1, 1, 0, -1},
        {"stick up, X inverted", 0, 0, 0, 1, -1, 1, 0, 1},
    };
    ConfigManager& config = ConfigManager::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        controller->reset();
        input().mouseDeltaX = input().mouseDeltaY = 0;
        input().rightStickX = input().rightStickY = 0;
        controller->update(fixedStep);
        config.invertX = c.invertX;
        config.invertY = c.invertY;
        input().mouseDeltaX = c.mouseX;
        input().mouseDeltaY = c.mouseY;
        input().rightStickX = c.stickX;
        input().rightStickY = c.stickY;
        updates(steps);
        const float yaw = steps * c.yawPerStep;
        expectNear(controller->horizontalDir, Vector4(-std::sin(yaw), 0, std::cos(yaw), 0), 1e-4f);
        // A tilt step of 40 pixels or of the full stick is about 3.8 or 1.9 degrees.
        if (c.tilt > 0) EXPECT_GT(elevation(), steps * 1.5f);
        if (c.tilt < 0) EXPECT_LT(elevation(), -steps * 1.5f);
        if (c.tilt == 0) EXPECT_NEAR(elevation(), 0.0f, 1e-3f);
    }
}

TEST_F(ThirdPersonCamera, IntroLockIgnoresMouseAndStick) {
    CameraSystem::getInstance().setIntroLock(true);
    const Vector4 before = controller->viewDir;
    input().mouseDeltaX = 80;
    input().mouseDeltaY = 80;
    input().rightStickX = 1;
    updates(10);
    expectNear(controller->viewDir, before);
}

TEST_F(ThirdPersonCamera, ZoomBlendsTheTargetFovFromBaseToEightyDegrees) {
    const float base = 65 * 0.017453292f;
    const struct {
        float t, fov;
    } cases[] = {{0, base}, {1, 1.3962634f}, {0.5f, (base + 1.3962634f) / 2}};
    for (const auto& c : cases) {
        controller->setZoom(c.t);
        EXPECT_NEAR(camera->targetFov, c.fov, 1e-6f) << c.t;
    }
}

TEST_F(ThirdPersonCamera, WithoutATargetNothingMoves) {
    controller->setTarget(nullptr);
    const Vector4 eye = camera->eye;
    controller->reset();
    controller->update(fixedStep);
    expectNear(camera->eye, eye);
}

}  // namespace
