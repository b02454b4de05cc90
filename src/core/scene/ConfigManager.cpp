/*
 * Copies the launcher's choices from the global application object into one shared instance; a
 * later change there shows only after another call.
 */
#include "core/scene/ConfigManager.h"

#include "core/Application.h"

ConfigManager& ConfigManager::getInstance() {
    static ConfigManager instance;
    return instance;
}

void ConfigManager::applyLauncherSettings() {
    static const char* const scenes[] = {"cementerio", "aldea", "patio"};
    if (application.level >= 0 && application.level <= 2) initScene = scenes[application.level];
    invertX = application.invertX != 0 ? -1 : 1;
    invertY = application.invertY != 0 ? -1 : 1;
}
