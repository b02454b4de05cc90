#include "core/debug/DeveloperConsole.h"

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "core/DrawingHelpers.h"
#include "core/input/InputManager.h"
#include "core/script/LuaManager.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/window/KeyCodes.h"

namespace key = platform::window::key;

DeveloperConsole& DeveloperConsole::getInstance() {
    static DeveloperConsole console;
    return console;
}

DeveloperConsole::DeveloperConsole() : textY(int(0.95 * application.height)) {}

void DeveloperConsole::update() {
    InputManager& input = *InputManager::getInstance();
    CameraSystem& cameras = CameraSystem::getInstance();
    if (!open) {
        if (input.isKeyPressedRepeat(toggleKey)) {
            open = true;
            if (cameras.isRailCameraActive()) cameras.setRailPaused(true);
        }
    } else {
        updateOpen();
    }
    pendingChars.clear();
    pendingArrowKey = none;
}

void DeveloperConsole::updateOpen() {
    InputManager& input = *InputManager::getInstance();
    CameraSystem& cameras = CameraSystem::getInstance();
    // Characters typed since the last update came before the keys this update sees held: on a
    // slow frame a line and its Return (or a Backspace) arrive together.
    takePendingChars();
    if (input.isKeyPressedRepeat(executeKey)) {
        execute();
    } else if (input.isKeyPressedRepeat(eraseKey)) {
        if (!lines[0].empty()) lines[0].pop_back();
    } else if (input.isKeyPressedRepeat(toggleKey)) {
        open = false;
        lines[0].clear();
        if (cameras.isRailCameraActive()) cameras.setRailPaused(false);
    } else if (input.isKeyDown(key::Menu)) {
        lines[0].clear();
    } else if (pendingArrowKey == key::Up) {
        if (historyIndex < lineCount - 1) ++historyIndex;
        lines[0] = lines[historyIndex];
    }
}

void DeveloperConsole::takePendingChars() {
    for (int character : pendingChars) {
        if (character < firstChar || character > lastChar) continue;
        lines[0] += char(character);
        historyIndex = 0;
    }
}

// The oldest line goes; the edit line runs and the result becomes the new line 0 above it.
void DeveloperConsole::execute() {
    LuaManager* lua = LuaManager::getInstance();
    const bool ran = lua->runString(lines[0].c_str());
    if (!ran) debugPrintf("Console line \"%s\" failed: %s\n", lines[0].c_str(), lua->lastError.c_str());
    for (int i = lineCount - 1; i > 0; --i) lines[i] = lines[i - 1];
    lines[0] = ran ? "OK" : "NOT OK";
}

void DeveloperConsole::render() {
    if (!open) return;
    for (int i = 0; i < lineCount; ++i)
        drawDebugText(float(textX), float(textY - i * lineSpacing), textColour, i == 0 ? "> %s" : "%s",
                      lines[i].c_str());
}
