#pragma once
// The free-flying debug camera: the mouse turns it, W/S/A/D fly along the heading, the mouse
// buttons rise and sink, Q and E change the speed (0.5..15 units per second), Shift flies ten
// times faster, and input action 4 puts the player where the camera stands.
#include "graphics/camera/CameraController.h"

class CameraControllerDbg : public CameraController {
public:
    static constexpr float pitchLimit = 1.5707788f;

    explicit CameraControllerDbg(Camera* camera) : CameraController(camera) {}

    void update(float dt) override;
    // Heading, pitch, sensitivities and speed back to their start values.
    void reset() override;
    // Takes the other camera's eye and target, and the heading and pitch they give.
    void syncFromCamera(const Camera& other);

    float yaw = 0;
    float pitch = 0;
    float mouseSensitivityX = 0.005f;
    float mouseSensitivityY = 0.005f;
    float speed = 2.0f;
};
