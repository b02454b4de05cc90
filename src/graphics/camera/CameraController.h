#pragma once
// What moves a camera every update: the third-person gameplay controller or the free debug one.
class Camera;

class CameraController {
public:
    explicit CameraController(Camera* driven) : camera(driven) {}
    virtual ~CameraController() = default;
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    virtual void update(float dt) = 0;
    virtual void reset() = 0;

    Camera* camera;
};
