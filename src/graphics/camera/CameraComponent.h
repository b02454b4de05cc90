#pragma once
// A camera on an entity. Only the active camera's component is updated, once per fixed update.
#include "core/entity/Component.h"
#include "graphics/camera/Camera.h"

class CameraComponent : public Component {
public:
    static constexpr const char* typeName = "CameraComponent";
    const char* getTypeName() const override { return typeName; }

    // Looks from eye to target with up (0, 1, 0), with the field of view in degrees, and makes
    // the controller of that kind (Camera::ControllerKind).
    CameraComponent(Entity* owner, int controllerKind, const Vector4& eye, const Vector4& target, float fovDegrees,
                    float aspect, float nearZ, float farZ);

    void reset() override {}
    void update(float dt) override { camera.update(dt); }

    Camera camera;
};
