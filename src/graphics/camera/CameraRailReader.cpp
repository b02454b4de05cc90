/*
 * Forwards start elements to readCameraRailElement, passing itself so that damage reports can name
 * the place.
 */
#include "graphics/camera/CameraRailReader.h"

#include "graphics/camera/CameraRailElements.h"

void CameraRailReader::onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) {
    readCameraRailElement(name, attributes, rails_, *this);
}
