#pragma once
// The level file's camera rails ("cam_pos", "cam_lookAt", "cam_timing", see
// CameraRailElements.h) go to the camera system, which plays them for the cinematic sequences.
#include <map>
#include <string>

// True when the element was a rail element.
bool readLevelRailElement(const std::string& name, const std::map<std::string, std::string>& attributes);
