#pragma once
// The gameplay camera: orbits behind the followed entity at a shoulder offset, turns with the
// mouse and the right stick within a pitch limit, recentres behind the entity's facing on input
// action 22, and is pulled in front of walls by a physics ray. Distance, shoulder offset and
// look height ease toward their targets (10 % per update).
#include "graphics/camera/CameraController.h"
#include "platform/math/Math3D.h"

class Entity;
class TransformComponent;

class CameraController3rd : public CameraController {
public:
    explicit CameraController3rd(Camera* camera);

    // Follows the entity's transform (row 2 its front, row 3 its position). Without a target
    // the controller does nothing.
    void setTarget(Entity* entity);
    // The start framing behind the target; runs before the first update.
    void reset() override;
    void update(float dt) override;

    // The field of view from the base (t 0) to 80 degrees (t 1).
    void setZoom(float t);
    void setNormalFraming();
    void setCloseFraming();
    // -1 restores the normal distance; values outside 0.2..10 are ignored.
    void setDistance(float d);

    // The followed entity's local matrix, or null.
    Matrix* targetMatrix() const;

    Entity* target = nullptr;
    float distance = 0;
    Vector4 eye;
    Vector4 viewDir{0, 0, -1, 0};
    Vector4 horizontalDir{0, 0, -1, 0};
    float mouseSpeed = 0.1f;
    float stickSpeed = 2.0f;
    bool recentring = false;
    float pitchLimitUp = 0.5f;
    float pitchLimitDown = 0.5f;
    float closeDistance = 0.8f;
    float normalDistance = 1.8f;
    float normalShoulder = 0.4f;
    float closeShoulder = 0.4f;
    float normalLookHeight = 0.55f;
    float closeLookHeight = 0.5f;
    float baseFov = 0;
    float zoomFov = 1.3962634f;
    float desiredDistance = 1.8f;
    float distanceTarget = 1.8f;
    float shoulder = 0.4f;
    float shoulderTarget = 0.4f;
    float lookHeight = 0.55f;
    float lookHeightTarget = 0.55f;

private:
    void applyInput(float dt);
    void updateRecentre();
    void resolveCollision(const Vector4& lookPoint);
    // Turns viewDir about the world's vertical by the angle; horizontalDir follows.
    void yaw(float angle);
    // Turns viewDir about the camera's left vector, unless that passes the pitch limit.
    void pitch(float angle);
    // The target's front row, normalised in place, with x negated: the way it faces.
    Vector4 targetFacing() const;
    Vector4 targetPosition() const;

    TransformComponent* targetTransform_ = nullptr;
};
