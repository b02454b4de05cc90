/*
 * Each update works on a copy of the camera's eye, moves it by the held keys, and writes eye and
 * target back with a single lookAt. The position is kept in the camera and the angles are kept
 * here, so syncFromCamera has to set both.
 */
#include "graphics/camera/CameraControllerDbg.h"

#include <algorithm>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/math/DirectionHelpers.h"
#include "graphics/camera/Camera.h"
#include "platform/window/KeyCodes.h"

namespace key = platform::window::key;

namespace {
constexpr int placePlayerAction = 4;
}

void CameraControllerDbg::update(float dt) {
    InputManager& input = *InputManager::getInstance();
    // The heading before this step's mouse turn.
    const Vector3 f = directionFromYaw(yaw);
    const Vector3 side = perpendicularXZ(f);
    Vector3 e(camera->eye.x, camera->eye.y, camera->eye.z);

    yaw -= float(input.mouseDeltaX) * mouseSensitivityX;
    pitch -= float(input.mouseDeltaY) * mouseSensitivityY;

    const float s = speed * (input.isKeyDown(key::LShift) ? 10.0f : 1.0f);
    if (input.isKeyDown(key::LeftButton)) e.y += s * dt;
    else if (input.isKeyDown(key::RightButton)) e.y -= s * dt;
    // f comes from the yaw alone, so looking up or down does not bend the flight. When both keys
    // of a pair are held, the first one tested wins.
    if (input.isKeyDown('W')) e += f * s * dt;
    else if (input.isKeyDown('S')) e -= f * s * dt;
    if (input.isKeyDown('A')) e -= side * s * dt;
    else if (input.isKeyDown('D')) e += side * s * dt;
    // s is already taken, so a new speed counts from the next update. Going from 2 to 15 takes 6.5
    // s.
    if (input.isKeyDown('Q')) speed = std::max(speed - 2.0f * dt, 0.5f);
    else if (input.isKeyDown('E')) speed = std::min(speed + 2.0f * dt, 15.0f);

    if (input.wasPressed(placePlayerAction)) {
        Entity* player = World::getInstance()->player;
        if (auto* transform = player ? EntityManager::getInstance().getComponent<TransformComponent>(player) : nullptr)
            transform->setPosition(btVector3(e.x, e.y, e.z));
    }

    // Clamped before the direction is built: straight up or down would be parallel to the up
    // vector, leaving lookAt no sideways axis.
    pitch = std::clamp(pitch, -pitchLimit, pitchLimit);
    const Vector3 ahead = e + directionFromYawPitch(yaw, pitch);
    camera->lookAt(Vector4(e, 0), Vector4(ahead, 0), Vector4(0, 1, 0, 0));
}

void CameraControllerDbg::reset() {
    yaw = 0;
    pitch = 0;
    mouseSensitivityX = 0.005f;
    mouseSensitivityY = 0.005f;
    speed = 2.0f;
}

void CameraControllerDbg::syncFromCamera(const Camera& other) {
    camera->lookAt(other.eye, other.target, Vector4(0, 1, 0, 0));
    yawPitchFromDirection(Vector3(camera->forward.x, camera->forward.y, camera->forward.z), yaw, pitch);
}
