#pragma once
// The gameplay camera as the player's code reaches it: the camera the World made to follow the
// player, and its third-person controller. Null while the level has none.
class Camera;
class CameraController3rd;

Camera* gameplayCamera();
CameraController3rd* gameplayCameraController();
