/*
 * Orbits the followed entity by turning one unit vector, viewDir: input or recentring changes it,
 * and the eye is set back along it from a look point beside and above the entity. The outcome
 * reaches the camera through lookAt. A wall changes only distanceTarget, after the eye's distance
 * was eased, so the pull starts with the next update. Call setTarget before reset, which otherwise
 * restores the framing values but leaves the directions and the eye as they were.
 */
#include "graphics/camera/CameraController3rd.h"

#include <algorithm>
#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "core/scene/ConfigManager.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraRay.h"
#include "graphics/camera/CameraSystem.h"

namespace {

constexpr int recentreAction = 22;

Vector3 xyz(const Vector4& v) { return Vector3(v.x, v.y, v.z); }

Vector4 normalized(const Vector4& v) {
    Vector4 out;
    vec4Normalize(&out, &v);
    return out;
}

// The flat part of a direction, unit length (zero for a vertical one).
Vector4 horizontalOf(const Vector4& v) { return normalized(Vector4(v.x, 0, v.z, 0)); }

// The cosine of the angle between two directions; 1 when either has no length.
float cosineBetween(const Vector4& a, const Vector4& b) {
    const float lengths = vec4Length(&a) * vec4Length(&b);
    if (!(lengths > 0.0f)) return 1.0f;
    // Rounding can push the quotient slightly past 1, for which acos would return NaN.
    return std::clamp(vec4Dot(&a, &b) / lengths, -1.0f, 1.0f);
}

}  // namespace

CameraController3rd::CameraController3rd(Camera* driven) : CameraController(driven), baseFov(driven->fov) {}

void CameraController3rd::setTarget(Entity* entity) {
    target = entity;
    // Looked up once; later updates use this pointer until setTarget is called again.
    targetTransform_ = entity ? EntityManager::getInstance().getComponent<TransformComponent>(entity) : nullptr;
}

Matrix* CameraController3rd::targetMatrix() const { return targetTransform_ ? targetTransform_->local : nullptr; }

Vector4 CameraController3rd::targetFacing() const {
    // Does not check for null: reset and update return early without a matrix, and other callers
    // must do the same.
    Matrix& m = *targetMatrix();
    Vector3 front(m.m[2][0], m.m[2][1], m.m[2][2]);
    vec3Normalize(&front, &front);
    // The unit-length row goes back into the entity's own matrix, so calling this changes the
    // followed transform despite the const.
    m.m[2][0] = front.x;
    m.m[2][1] = front.y;
    m.m[2][2] = front.z;
    return Vector4(-front.x, front.y, front.z, 0);
}

Vector4 CameraController3rd::targetPosition() const {
    const Matrix& m = *targetMatrix();
    return Vector4(m.m[3][0], m.m[3][1], m.m[3][2], 0);
}

void CameraController3rd::reset() {
    desiredDistance = distance = distanceTarget = normalDistance;
    shoulder = shoulderTarget = normalShoulder;
    lookHeight = lookHeightTarget = normalLookHeight;
    mouseSpeed = 0.1f;
    stickSpeed = 2.0f;
    recentring = false;
    if (!targetMatrix()) return;
    viewDir = targetFacing();
    horizontalDir = horizontalOf(viewDir);
    eye = targetPosition() - viewDir * distance;
}

void CameraController3rd::update(float dt) {
    if (!targetMatrix()) return;
    // From 1.8 toward 0.8 the distance goes to 1.7, then 1.61.
    if (distance != distanceTarget) distance = distanceTarget * 0.1f + distance * 0.9f;
    if (shoulder != shoulderTarget) shoulder = shoulderTarget * 0.1f + shoulder * 0.9f;
    if (lookHeight != lookHeightTarget) lookHeight = lookHeightTarget * 0.1f + lookHeight * 0.9f;

    // The intro lock stops only the mouse and stick; recentring, easing and collision carry on.
    if (!CameraSystem::getInstance().isIntroLocked()) applyInput(dt);
    updateRecentre();

    // Up x viewDir: the horizontal side toward the view's left.
    const Vector4 side = normalized(Vector4(viewDir.z, 0, -viewDir.x, 0));
    const Vector4 lookPoint = targetPosition() + Vector4(0, lookHeight, 0, 0) + side * shoulder;
    // Has to come before lookAt, since it sets the eye.
    resolveCollision(lookPoint);
    camera->lookAt(eye, lookPoint, Vector4(0, 1, 0, 0));
}

void CameraController3rd::yaw(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Both parts are computed from the old x and z before either is stored. A positive angle turns
    // left: (0, 0, -1) turned by 90 degrees becomes (-1, 0, 0). That is why rightward input is
    // negated in applyInput.
    const float x = viewDir.x * c + viewDir.z * s;
    const float z = viewDir.z * c - viewDir.x * s;
    viewDir.x = x;
    viewDir.z = z;
    horizontalDir = horizontalOf(viewDir);
}

void CameraController3rd::pitch(float angle) {
    const Vector3 k = xyz(camera->left), d = xyz(viewDir);
    const float kd = vec3Dot(&k, &d);
    Vector3 kxd;
    vec3Cross(&kxd, &k, &d);
    // Rotation about the unit axis k: the part of d across k turns, the part along it stays. A
    // positive angle tilts the view down. The axis is the camera's left from its last lookAt.
    const Vector3 v = std::cos(angle) * (d - kd * k) + kd * k + std::sin(angle) * kxd;
    const Vector3 flat = xyz(horizontalDir);
    const float limit = v.y < 0 ? pitchLimitDown : pitchLimitUp;
    // A turn past the limit is dropped whole.
    if (vec3Dot(&flat, &v) > limit) viewDir = Vector4(v, 0);
}

void CameraController3rd::applyInput(float dt) {
    const InputManager& input = *InputManager::getInstance();
    const ConfigManager& config = ConfigManager::getInstance();
    const float invertX = float(config.invertX), invertY = float(config.invertY);
    const int dx = input.mouseDeltaX, dy = input.mouseDeltaY;
    if (dx != 0 && !recentring) yaw(-float(dx) * mouseSpeed * dt * invertX);
    if (input.rightStickX != 0 && !recentring) yaw(-(stickSpeed * input.rightStickX * dt * invertX));
    if (dy != 0 && !recentring) pitch(float(dy) * mouseSpeed * dt * invertY);
    if (input.rightStickY != 0 && !recentring) pitch(-(stickSpeed * input.rightStickY * dt * invertY));
}

void CameraController3rd::updateRecentre() {
    // One press is enough: the flag stays set until the view has come round, and input cannot turn
    // the view meanwhile.
    if (InputManager::getInstance()->wasPressed(recentreAction)) recentring = true;
    if (!recentring) return;
    Vector4 facing = targetFacing();
    const float angle = std::acos(cosineBetween(facing, viewDir));
    if (angle > 0.05f) {
        // Exactly opposite directions would cancel out: nudge the facing aside.
        if (std::fabs(angle - 3.141592f) < 0.001f) {
            facing.x += 0.001f;
            facing.y += 0.001f;
        }
        // Each update blends in a fifth of the facing. horizontalDir is left behind until the
        // final snap below, which is harmless because pitch, its reader, does not run while
        // recentring.
        viewDir = normalized(viewDir * 0.8f + facing * 0.2f);
    } else {
        viewDir = facing;
        horizontalDir = horizontalOf(facing);
        recentring = false;
    }
}

void CameraController3rd::resolveCollision(const Vector4& lookPoint) {
    const Vector4 position = targetPosition();
    // Tests the full desired distance, not the shortened one, so the camera moves out again once
    // the way is clear.
    const Vector4 wanted = lookPoint - viewDir * desiredDistance;
    Vector3 hit;
    if (castCameraRay(xyz(position), xyz(wanted), hit)) {
        // Steps back from the wall by 30 % of the way to the entity: a hit 2 units away gives a
        // point 1.4 away.
        const Vector3 pulled = hit + (xyz(position) - hit) * 0.3f;
        const Vector3 fromLook = pulled - xyz(lookPoint);
        // The ray starts at the entity, but the orbit distance is measured from the look point,
        // hence the conversion.
        distanceTarget = vec3Length(&fromLook);
    } else {
        distanceTarget = desiredDistance;
    }
    eye = lookPoint - viewDir * distance;
}

// Only the easing target is set, so the zoom glides. With a base of 50 degrees, t 0.5 asks for 65;
// t is not clamped.
void CameraController3rd::setZoom(float t) { camera->setTargetFov(baseFov + (zoomFov - baseFov) * t); }

void CameraController3rd::setNormalFraming() {
    // Distance, shoulder and height themselves are left alone, so the framing changes gradually
    // over the next updates.
    desiredDistance = distanceTarget = normalDistance;
    shoulderTarget = normalShoulder;
    lookHeightTarget = normalLookHeight;
}

void CameraController3rd::setCloseFraming() {
    desiredDistance = distanceTarget = closeDistance;
    shoulderTarget = closeShoulder;
    lookHeightTarget = closeLookHeight;
}

void CameraController3rd::setDistance(float d) {
    // Tested ahead of the range check, which would otherwise drop -1.
    if (d == -1.0f) {
        distanceTarget = normalDistance;
        return;
    }
    if (d < 0.2f || d > 10.0f) return;
    distanceTarget = d;
}
