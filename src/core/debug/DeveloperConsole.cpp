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
    // What came since the last update is taken in the order it came: Return ends exactly the
    // characters typed before it, those after it go to the next line, and a character typed
    // after Up edits the recalled line.
    std::bitset<256> pressed;
    bool nextIsKeysOwnCharacter = false;
    for (const PendingInput& input : pending) {
        // A key that acted (the backslash opening or closing the console) typed no character.
        const bool skipCharacter = nextIsKeysOwnCharacter;
        nextIsKeysOwnCharacter = false;
        switch (input.kind) {
            case PendingInput::KeyPress:
                if (input.code >= 0 && input.code < int(pressed.size())) pressed.set(size_t(input.code));
                nextIsKeysOwnCharacter = takeKeyPress(input.code);
                break;
            case PendingInput::Character:
                if (!skipCharacter) typeCharacter(input.code);
                break;
            case PendingInput::ArrowRelease:
                if (open && input.code == key::Up) recallOlderLine();
                break;
        }
    }
    pending.clear();
    takeHeldKeys(pressed);
}

bool DeveloperConsole::takeKeyPress(int virtualKey) {
    InputManager& input = *InputManager::getInstance();
    if (!open) {
        if (virtualKey != toggleKey || !input.isKeyPressedRepeat(toggleKey)) return false;
        openConsole();
        return true;
    }
    switch (virtualKey) {
        case executeKey:
            if (!input.isKeyPressedRepeat(executeKey)) return false;
            execute();
            return true;
        case eraseKey:
            if (!input.isKeyPressedRepeat(eraseKey)) return false;
            erase();
            return true;
        case toggleKey:
            if (!input.isKeyPressedRepeat(toggleKey)) return false;
            closeConsole();
            return true;
        case key::Menu:
            clearEditLine();
            return true;
        default:
            return false;
    }
}

void DeveloperConsole::takeHeldKeys(const std::bitset<256>& pressedNow) {
    // A key held on acts again each time its repeat guard lets it, the first of them only.
    InputManager& input = *InputManager::getInstance();
    auto heldRepeat = [&](int virtualKey) {
        return !pressedNow[size_t(virtualKey)] && input.isKeyPressedRepeat(virtualKey);
    };
    if (!open) {
        if (heldRepeat(toggleKey)) openConsole();
    } else if (heldRepeat(executeKey)) {
        execute();
    } else if (heldRepeat(eraseKey)) {
        erase();
    } else if (heldRepeat(toggleKey)) {
        closeConsole();
    } else if (!pressedNow[key::Menu] && input.isKeyDown(key::Menu)) {
        clearEditLine();
    }
}

void DeveloperConsole::typeCharacter(int character) {
    if (!open || character < firstChar || character > lastChar) return;
    // The answer is no text of the player's: the first character typed after it starts the line.
    if (answerShown) lines[0].clear();
    lines[0] += char(character);
    historyIndex = 0;
    answerShown = false;
}

void DeveloperConsole::recallOlderLine() {
    if (historyIndex < lineCount - 1) ++historyIndex;
    lines[0] = lines[historyIndex];
    answerShown = false;
}

void DeveloperConsole::openConsole() {
    open = true;
    CameraSystem& cameras = CameraSystem::getInstance();
    if (cameras.isRailCameraActive()) cameras.setRailPaused(true);
}

void DeveloperConsole::closeConsole() {
    open = false;
    clearEditLine();
    CameraSystem& cameras = CameraSystem::getInstance();
    if (cameras.isRailCameraActive()) cameras.setRailPaused(false);
}

void DeveloperConsole::erase() {
    // The answer is no text of the player's to edit: erasing after it leaves an empty line.
    if (answerShown) {
        clearEditLine();
        return;
    }
    if (lines[0].empty()) return;
    lines[0].pop_back();
}

void DeveloperConsole::clearEditLine() {
    lines[0].clear();
    answerShown = false;
}

// The oldest line goes; the edit line runs and the result becomes the new line 0 above it. The
// answer itself is no line to run: a Return held on past its repeat guard, or still down once a
// level has loaded, finds it untouched and does nothing.
void DeveloperConsole::execute() {
    if (answerShown) return;
    LuaManager* lua = LuaManager::getInstance();
    const bool ran = lua->runString(lines[0].c_str());
    if (!ran) debugPrintf("Console line \"%s\" failed: %s\n", lines[0].c_str(), lua->lastError.c_str());
    for (int i = lineCount - 1; i > 0; --i) lines[i] = lines[i - 1];
    lines[0] = ran ? "OK" : "NOT OK";
    answerShown = true;
}

void DeveloperConsole::render() {
    if (!open) return;
    for (int i = 0; i < lineCount; ++i)
        drawDebugText(float(textX), float(textY - i * lineSpacing), textColour, i == 0 ? "> %s" : "%s",
                      lines[i].c_str());
}
