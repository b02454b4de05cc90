/*
 * Keeps the view, the projection and their product in step: lookAt rebuilds the first,
 * rebuildProjection the second, and both redo the product. An update lets the controller move the
 * eye, then takes the frustum and the listener from the result, and eases the field of view last,
 * so the frustum sees an eased projection one update later.
 */
#include "graphics/camera/Camera.h"

#include <cmath>

#include "core/Application.h"
#include "core/sound/SoundSystem.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraControllerDbg.h"
#include "platform/gfx/Device.h"

namespace {

Vector3 xyz(const Vector4& v) { return Vector3(v.x, v.y, v.z); }
btVector3 toPhysics(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

// A unit vector at right angles to the unit vector f, close to `hint` when the hint allows.
Vector3 perpendicularTo(const Vector3& f, const Vector3& hint) {
    // Taking away the part of the hint along f leaves the part at right angles; almost nothing is
    // left when the two are parallel.
    Vector3 side = hint - f * vec3Dot(&hint, &f);
    if (vec3Length(&side) < 1e-4f) {
        // Any axis that is not along f.
        Vector3 axis = std::fabs(f.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
        vec3Cross(&side, &axis, &f);
    }
    return *vec3Normalize(&side, &side);
}

}  // namespace

Camera::Camera() {
    lookAt(eye, target, up);
    // The product made by lookAt above used a projection not yet built; this call builds it and
    // multiplies again.
    setPerspective(fov, aspect, nearZ, farZ);
}

Camera::~Camera() { delete controller; }

void Camera::lookAt(const Vector4& newEye, const Vector4& newTarget, const Vector4& newUp) {
    eye = newEye;
    target = newTarget;
    up = newUp;
    const Vector3 from = xyz(eye), to = xyz(target), upHint = xyz(up);

    Vector3 ahead = to - from;
    distance = vec3Length(&ahead);
    // Written as a negation so that a NaN distance also falls back to the last direction.
    const bool onTarget = !(distance > 0.0f);
    Vector3 f = onTarget ? xyz(forward) : ahead / distance;

    Vector3 side;
    // Up cross forward points left: (0, 1, 0) with (0, 0, -1) gives (-1, 0, 0).
    vec3Cross(&side, &upHint, &f);
    const float sideLength = vec3Length(&side);
    // The threshold scales with the hint's length, so an up vector need not be of unit length; a
    // zero one counts as lying along the view.
    const bool alongUp = !(sideLength > 1e-6f * vec3Length(&upHint));
    side = alongUp ? perpendicularTo(f, xyz(left)) : side / sideLength;

    Vector3 trueUp;
    vec3Cross(&trueUp, &f, &side);
    vec3Normalize(&trueUp, &trueUp);

    forward = Vector4(f, 0);
    left = Vector4(side, 0);
    orthoUp = Vector4(trueUp, 0);

    if (onTarget || alongUp) {
        // The same view, from axes that are well defined.
        const Vector3 ahead1 = from + f;
        matrixLookAtRH(&view, &from, &ahead1, &trueUp);
    } else {
        matrixLookAtRH(&view, &from, &to, &upHint);
    }
    viewProjection = view * projection;
}

void Camera::setPerspective(float newFov, float newAspect, float newNear, float newFar) {
    fov = newFov;
    aspect = newAspect;
    nearZ = newNear;
    farZ = newFar;
    rebuildProjection();
}

void Camera::setFov(float newFov) { targetFov = newFov; }

void Camera::setTargetFov(float newFov) { targetFov = newFov; }

void Camera::setNearPlane(float newNear) {
    nearZ = newNear;
    rebuildProjection();
}

void Camera::rebuildProjection() {
    matrixPerspectiveFovRH(&projection, fov, aspect, nearZ, farZ);
    viewProjection = view * projection;
}

void Camera::update(float dt) {
    // Saved before the controller runs, because lookAt overwrites the eye.
    const Vector4 oldEye = eye;
    if (controller) controller->update(dt);
    frustum.setFromMatrix(viewProjection);
    // The velocity is the eye's movement in this update.
    SoundSystem::getInstance().setListener(toPhysics(eye), toPhysics(eye - oldEye), toPhysics(forward),
                                           toPhysics(orthoUp));
    if (fov != targetFov) {
        // Easing from 1.0 to 2.0 gives 1.07, then 1.1351. The projection is rebuilt on every
        // update in which the two values differ.
        fov = fov * 0.93f + targetFov * 0.07f;
        rebuildProjection();
    }
}

void Camera::applyDeviceTransforms() {
    platform::gfx::Device* device = application.device;
    if (!device) return;
    Matrix identity;
    matrixIdentity(&identity);
    device->setTransform(platform::gfx::TsWorld, &identity);
    device->setTransform(platform::gfx::TsView, &view);
    device->setTransform(platform::gfx::TsProjection, &projection);
}

void Camera::createController(int kind) {
    delete controller;
    // Cleared so that a kind without a controller leaves no dangling pointer for update or the
    // destructor.
    controller = nullptr;
    if (kind == ThirdPerson) controller = new CameraController3rd(this);
    else if (kind == FreeDebug) controller = new CameraControllerDbg(this);
}
