/*
 * Places the camera and sets its lens before making the controller, because the third-person one
 * takes the current field of view as its base.
 */
#include "graphics/camera/CameraComponent.h"

CameraComponent::CameraComponent(Entity* owner, int controllerKind, const Vector4& eye, const Vector4& target,
                                 float fovDegrees, float aspect, float nearZ, float farZ)
    : Component(owner) {
    camera.lookAt(eye, target, Vector4(0, 1, 0, 0));
    const float fov = fovDegrees * 0.017453292f;
    // Sets only the easing target; without it the view would drift from the given angle back to
    // the default 50 degrees.
    camera.setFov(fov);
    camera.setPerspective(fov, aspect, nearZ, farZ);
    camera.createController(controllerKind);
}
