/*
 * Checks the name first, so the camera system and the scene manager are fetched only for a rail
 * element, whose reader gives the result.
 */
#include "core/scene/LevelRails.h"

#include "core/scene/TSceneManager.h"
#include "graphics/camera/CameraRailElements.h"
#include "graphics/camera/CameraSystem.h"

bool readLevelRailElement(const std::string& name, const std::map<std::string, std::string>& attributes) {
    if (!isCameraRailElement(name)) return false;
    return readCameraRailElement(name, attributes, CameraSystem::getInstance(), *TSceneManager::getInstance());
}
