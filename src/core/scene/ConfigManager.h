#pragma once
// The start configuration the rest of the game reads: the first scene and the two camera-axis
// signs, taken from the launcher's choices.
#include <string>

#include "core/scene/CXMLParser.h"

class ConfigManager : public CXMLParser {
public:
    // The one instance, created at first use.
    static ConfigManager& getInstance();

    // Scene "cementerio", "aldea" or "patio" for launcher level 0, 1 or 2 (another level keeps
    // the current scene); each sign -1 when its axis is inverted, else +1.
    void applyLauncherSettings();

    // The scene the World loads first.
    std::string initScene = "cementerio";
    int invertX = 1;
    int invertY = 1;
};
