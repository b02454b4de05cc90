/*
 * Asks the camera system again on every call, so no pointer is cached here; a controller of
 * another type comes back as null.
 */
#include "gameplay/player/GameplayCamera.h"

#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"

Camera* gameplayCamera() { return CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera()); }

CameraController3rd* gameplayCameraController() {
    Camera* camera = gameplayCamera();
    return camera ? dynamic_cast<CameraController3rd*>(camera->controller) : nullptr;
}
