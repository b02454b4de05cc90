#pragma once
// A viewpoint: eye, target and up, the right-handed view and perspective matrices built from
// them, the planes of the view volume and a vertical field of view that eases toward a target
// value. The active camera also places the sound listener. A camera may own a controller that
// moves it every update; without one it is placed from outside with lookAt.
#include "graphics/camera/Frustum.h"
#include "platform/math/Math3D.h"

class CameraController;

class Camera {
public:
    // Controller kinds: the third-person gameplay camera and the free debug camera; any other
    // kind has no controller (the rail camera).
    enum ControllerKind { ThirdPerson = 1, FreeDebug = 2, NoController = 3 };

    // Looks from (0, 0, 10) to (0, 0, 1) with a 50 degree field of view, aspect 4/3, near 1, far 10.
    Camera();
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Stores the three vectors and rebuilds the axes, the view and the view-projection. An eye on
    // the target keeps the last direction; an up along the view direction keeps the last side,
    // so a degenerate view never yields NaN.
    void lookAt(const Vector4& eye, const Vector4& target, const Vector4& up);
    // The field of view becomes fov at once; the projection is rebuilt.
    void setPerspective(float fov, float aspect, float nearZ, float farZ);
    // The field of view the current one eases toward (7 % of the difference per update).
    void setFov(float fov);
    void setTargetFov(float fov);
    void setNearPlane(float nearZ);

    Vector4 getForward() const { return forward; }
    Vector4 getLeft() const { return left; }
    Vector4 getUp() const { return orthoUp; }

    // One fixed update of the active camera: the controller, the frustum, the sound listener,
    // then the field-of-view easing.
    void update(float dt);
    // World identity, this view and this projection on the application's device.
    void applyDeviceTransforms();
    // Makes the controller of that kind (see ControllerKind), or none.
    void createController(int kind);

    CameraController* controller = nullptr;
    Frustum frustum;
    Vector4 eye{0, 0, 10, 0};
    Vector4 target{0, 0, 1, 0};
    Vector4 up{0, 1, 0, 0};
    // Length of target - eye at the last lookAt.
    float distance = 0;
    Matrix view;
    Matrix projection;
    Matrix viewProjection;
    float targetFov = 0.8726646f;
    float fov = 0.8726646f;
    float aspect = 4.0f / 3.0f;
    float nearZ = 1.0f;
    float farZ = 10.0f;
    // Unit view direction, the side toward the viewer's left, and the camera's true up.
    Vector4 forward{0, 0, -1, 0};
    Vector4 left{-1, 0, 0, 0};
    Vector4 orthoUp{0, 1, 0, 0};

private:
    void rebuildProjection();
};
