// The camera controllers driven by keys and mouse buttons through the game window, as a player
// drives them: recentring on T (input action 22) and the free debug camera's flying keys.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Application.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraControllerDbg.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/math/MathExpect.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "support/GameWindow.h"

namespace window = platform::window;
namespace key = platform::window::key;

namespace {

// One step of the 60 Hz fixed update. The expected distances and angles rest on it: 60 updates
// make one second, so a camera at 2 units per second moves 2 units.
constexpr float dt = 1 / 60.0f;

// Opens the game window and puts a player at the origin, facing +z, for the derived fixtures.
// Their CameraComponent members are built before SetUp opens the window and destroyed after
// TearDown has released the graphics.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGameWindow());
        player = EntityManager::getInstance().createEntity();
        Matrix placement;
        matrixIdentity(&placement);
        transform = new TransformComponent(player, placement);
        EntityManager::getInstance().addComponent(transform, player);
        World::getInstance()->setPlayer(player);
    }
    // The world lets go of the player before the entities are destroyed, so it is not left with a
    // pointer to a deleted one. The intro lock is lifted here because the camera system is shared
    // by all tests in the process.
    void TearDown() override {
        CameraSystem::getInstance().setIntroLock(false);
        World::getInstance()->setPlayer(nullptr);
        EntityManager::getInstance().destroyAllEntities();
        application.releaseGraphics();
    }
    // Delivers the waiting window messages, then one fixed step of input with the mouse still.
    void inputStep() {
        // Simulated keys have to be dispatched before the input update below can see them, so the
        // queue is emptied first.
        window::Message message;
        while (window::peekMessage(message)) {
            window::translateMessage(message);
            window::dispatchMessage(message);
        }
        InputManager* input = InputManager::getInstance();
        input->update(dt);
        // Clearing comes after the input update, so nothing it leaves in the deltas turns the
        // camera. A test that wants mouse movement therefore sets the deltas and calls the
        // controller's update directly, without an input step in between.
        input->mouseDeltaX = input->mouseDeltaY = 0;
    }
    // The key stays down through later steps until release() is called, and the controller is not
    // updated here.
    void press(int vk) {
        window::simulateKey(vk, true);
        inputStep();
    }
    void release(int vk) {
        window::simulateKey(vk, false);
        inputStep();
    }

    Entity* player = nullptr;
    TransformComponent* transform = nullptr;
};

class Recentring : public Controllers {
protected:
    void SetUp() override {
        Controllers::SetUp();
        controller = static_cast<CameraController3rd*>(component.camera.controller);
        controller->setTarget(player);
        controller->reset();
        controller->update(dt);
    }
    // Presses T, then updates until the recentre ends; the count, or -1 after the limit.
    int recentre(int limit) {
        // T stays held when this returns, so the caller releases it. A recentre that did not start
        // would also leave the flag false and return 1 on the first pass, so a positive count
        // alone does not prove that the view turned.
        window::simulateKey('T', true);
        for (int i = 1; i <= limit; ++i) {
            inputStep();
            controller->update(dt);
            if (!controller->recentring) return i;
        }
        return -1;
    }

    // The second argument picks the controller: 1 here gives the CameraController3rd that SetUp
    // casts to, 2 in DebugFlight the CameraControllerDbg. The static_cast checks nothing, so the
    // number and the cast must change together.
    CameraComponent component{nullptr, 1, Vector4(0, 5, 5, 0), Vector4(0, 0, 0, 0), 65, 4 / 3.0f, 0.25f, 300};
    CameraController3rd* controller = nullptr;
};

TEST_F(Recentring, TTurnsTheViewBackBehindTheFacingAndEndsThere) {
    // Turn the view a quarter to the side with the mouse.
    InputManager::getInstance()->mouseDeltaX = 566;  // 566 * 0.1 / 60 = 0.943 rad
    controller->update(dt);
    // The cosine of 0.943 is about 0.587, just under the bound.
    ASSERT_LT(controller->viewDir.z, 0.6f);
    const int updates = recentre(100);
    release('T');
    ASSERT_GT(updates, 0);
    // More than five updates shows a gradual turn and rules out the count of 1 from a recentre
    // that did not start.
    EXPECT_GT(updates, 5);
    expectNear(controller->viewDir, Vector4(0, 0, 1, 0));
    expectNear(controller->horizontalDir, Vector4(0, 0, 1, 0));
}

TEST_F(Recentring, ExactlyOppositeStillConverges) {
    // Opposite directions have a zero cross product, so neither side is the shorter way round. The
    // limit is wider here to leave time for a slow start.
    controller->viewDir = Vector4(0, 0, -1, 0);
    controller->horizontalDir = Vector4(0, 0, -1, 0);
    const int updates = recentre(400);
    release('T');
    ASSERT_GT(updates, 0);
    expectNear(controller->viewDir, Vector4(0, 0, 1, 0));
}

TEST_F(Recentring, TheIntroLockStopsTheMouseButNotTheRecentre) {
    CameraSystem::getInstance().setIntroLock(true);
    controller->viewDir = Vector4(1, 0, 0, 0);
    controller->horizontalDir = Vector4(1, 0, 0, 0);
    InputManager::getInstance()->mouseDeltaX = 200;
    controller->update(dt);
    expectNear(controller->viewDir, Vector4(1, 0, 0, 0));
    EXPECT_GT(recentre(100), 0);
    release('T');
    expectNear(controller->viewDir, Vector4(0, 0, 1, 0));
}

// Flies the debug camera from (0, 1, 0) looking along +z. Its controller is not handed the player,
// unlike the one in Recentring.
class DebugFlight : public Controllers {
protected:
    void SetUp() override {
        Controllers::SetUp();
        controller = static_cast<CameraControllerDbg*>(component.camera.controller);
        controller->reset();
    }
    // Holds the keys for the number of fixed updates.
    void hold(std::initializer_list<int> keys, int updates) {
        for (int vk : keys) window::simulateKey(vk, true);
        for (int i = 0; i < updates; ++i) {
            inputStep();
            controller->update(dt);
        }
        for (int vk : keys) window::simulateKey(vk, false);
        // Delivers the releases without updating the controller, so the camera stays put and the
        // next hold starts with these keys up.
        inputStep();
    }
    Vector4 eye() const { return component.camera.eye; }

    CameraComponent component{nullptr, 2, Vector4(0, 1, 0, 0), Vector4(0, 1, 1, 0), 65, 4 / 3.0f, 0.25f, 300};
    CameraControllerDbg* controller = nullptr;
};

TEST_F(DebugFlight, KeysFlyAlongTheHeadingAndButtonsRiseAndSink) {
    hold({'W'}, 60);  // two units a second along yaw 0, which faces +z
    expectNear(eye(), Vector4(0, 1, 2, 0), 1e-3f);
    expectNear(component.camera.getForward(), Vector4(0, 0, 1, 0), 1e-5f);
    hold({'A'}, 30);  // the viewer's left is +x when facing +z
    expectNear(eye(), Vector4(1, 1, 2, 0), 1e-3f);
    // Both keys act at once: half a second at 2 units per second takes x from 1 to 0 and z from 2
    // to 1.
    hold({'D', 'S'}, 30);
    expectNear(eye(), Vector4(0, 1, 1, 0), 1e-3f);
    // 20 units per second for half a second adds 10 to z, from 1 to 11.
    hold({key::LShift, 'W'}, 30);  // ten times as fast, the stored speed unchanged
    expectNear(eye(), Vector4(0, 1, 11, 0), 1e-2f);
    EXPECT_EQ(controller->speed, 2.0f);
    window::simulateMouseButton(1, true);
    for (int i = 0; i < 30; ++i) {
        inputStep();
        controller->update(dt);
    }
    window::simulateMouseButton(1, false);
    inputStep();
    EXPECT_NEAR(eye().y, 2.0f, 1e-3f);
}

TEST_F(DebugFlight, SpeedStaysWithinItsRange) {
    // Unbounded, the speed would fall to -2; it stops at 0.5. From there E would bring it to 16.5,
    // and it stops at 15.
    hold({'Q'}, 120);  // -2 per second for 2 s from 2
    EXPECT_EQ(controller->speed, 0.5f);
    hold({'E'}, 60 * 8);  // +2 per second for 8 s
    EXPECT_EQ(controller->speed, 15.0f);
    controller->reset();
    EXPECT_EQ(controller->speed, 2.0f);
}

TEST_F(DebugFlight, PitchStopsAtTheVerticalAndTheMouseTurnsTheHeading) {
    InputManager::getInstance()->mouseDeltaY = -1000;  // up: pitch grows by 5
    controller->update(dt);
    EXPECT_EQ(controller->pitch, CameraControllerDbg::pitchLimit);
    InputManager::getInstance()->mouseDeltaY = 2000;
    controller->update(dt);
    EXPECT_EQ(controller->pitch, -CameraControllerDbg::pitchLimit);
    // Looking exactly along the up vector would give a zero cross product and a view matrix of
    // NaNs, so the limit must keep the axes finite.
    EXPECT_TRUE(std::isfinite(component.camera.view._11));
    InputManager::getInstance()->mouseDeltaY = 0;
    InputManager::getInstance()->mouseDeltaX = 100;
    controller->update(dt);
    // Yaw grows from +z toward +x, the viewer's left, so mouse movement to the right makes it
    // negative.
    EXPECT_NEAR(controller->yaw, -0.5f, 1e-6f);
}

TEST_F(DebugFlight, SpacePutsThePlayerWhereTheCameraIs) {
    hold({'W'}, 30);
    press(key::Space);
    // The update has to fall between press and release, while the input still reports Space as
    // down.
    controller->update(dt);
    release(key::Space);
    const btVector3& position = *transform->getPosition();
    EXPECT_NEAR(position.x(), eye().x, 1e-5f);
    EXPECT_NEAR(position.y(), eye().y, 1e-5f);
    EXPECT_NEAR(position.z(), eye().z, 1e-5f);
    // The identity placement had 1 here, so a 0 shows that the move rewrites the fourth value of
    // the row too.
    EXPECT_EQ(transform->local->m[3][3], 0.0f);
}

TEST_F(DebugFlight, SyncTakesTheOtherCamerasPoseAndHeading) {
    Camera other;
    other.lookAt(Vector4(3, 4, 5, 0), Vector4(4, 4, 5, 0), Vector4(0, 1, 0, 0));
    controller->syncFromCamera(other);
    expectNear(component.camera.eye, Vector4(3, 4, 5, 0));
    EXPECT_NEAR(controller->yaw, 3.14159265f / 2, 1e-5f);
    EXPECT_NEAR(controller->pitch, 0.0f, 1e-6f);
    // Rebuilds the view from the synced yaw and pitch, which shows that the angles reproduce the
    // other camera's direction.
    controller->update(dt);
    expectNear(component.camera.getForward(), Vector4(1, 0, 0, 0), 1e-5f);
}

}  // namespace
