/*
 * Turns keyboard, mouse and gamepad input into numbered actions, sampled once per update. Presses
 * reported between updates collect in pressedSinceUpdate; update moves them to tappedThisStep,
 * reads the mouse and pad, and then evaluates each action's binding. Each action keeps its present
 * and previous state, from which the press and release queries are answered, so those answers hold
 * until the next update. The movement queries prefer actions over the stick.
 */
#include "core/input/InputManager.h"

#include <algorithm>
#include <cmath>

#include "platform/clock/Clock.h"
#include "platform/window/KeyCodes.h"

namespace key = platform::window::key;
namespace pad = platform::pad;

namespace {

// Each divisor is 32767 minus its dead zone (32767 - 7849 = 24918), so a fully pushed stick yields
// exactly 1.
constexpr int leftDeadZone = 7849;
constexpr float leftDivisor = 24918.0f;
constexpr int rightDeadZone = 8689;
constexpr float rightDivisor = 24078.0f;

bool validAction(int action) { return action >= 0 && action < InputManager::actionCount; }

}  // namespace

InputManager* InputManager::getInstance() {
    // Created on the first call and never deleted, so it stays usable until the program ends.
    static InputManager* instance = new InputManager;
    return instance;
}

InputManager::InputManager() : gamepad(new Gamepad(0)) {}

bool InputManager::isKeyDown(int virtualKey) const {
    // The high bit means the key is down now; the tap covers a key pressed and released between
    // two updates.
    return (platform::window::getAsyncKeyState(virtualKey) & 0x8000) != 0 || tapped(virtualKey);
}

bool InputManager::tapped(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < int(tappedThisStep.size()) && tappedThisStep[size_t(virtualKey)];
}

void InputManager::onKeyPressed(int virtualKey) {
    if (virtualKey >= 0 && virtualKey < int(pressedSinceUpdate.size())) pressedSinceUpdate[size_t(virtualKey)] = true;
}

void InputManager::setLeftButton(bool down) {
    leftButton = down;
    // Recorded as a press too, so a click shorter than a step is still seen.
    if (down) onKeyPressed(key::LeftButton);
}

void InputManager::setRightButton(bool down) {
    rightButton = down;
    if (down) onKeyPressed(key::RightButton);
}

// Inputs may serve several actions at once: Space drives 4 and 9, and F drives 19 and 31.
bool InputManager::bindingDown(int action, const pad::GamepadState& p) const {
    auto keyDown = [this](int vk) { return isKeyDown(vk); };
    auto button = [&p](uint16_t bit) { return (p.buttons & bit) != 0; };
    switch (action) {
        case 0: return leftButton || tapped(key::LeftButton) || p.rightTrigger > 0;
        case 1: return leftButton || tapped(key::LeftButton) || button(pad::ButtonX);
        case 2: return rightButton || tapped(key::RightButton) || p.leftTrigger > 0;
        case 3: return keyDown('Q') || button(pad::ButtonY);
        case 4: return keyDown(key::Space) || button(pad::ButtonA);
        case 6: return keyDown('E') || button(pad::ButtonLeftShoulder);
        case 7: return keyDown('C') || button(pad::ButtonB);
        case 9: return keyDown(key::Space) || button(pad::ButtonRightShoulder);
        case 10: return keyDown('W');
        case 11: return keyDown('S');
        case 12: return keyDown('A');
        case 13: return keyDown('D');
        case 14: return keyDown(key::Shift) || button(pad::ButtonA);
        case 16: return wheel > 0;
        case 17: return wheel < 0;
        case 18: return keyDown(key::Menu);
        case 19: return keyDown('F');
        case 21: return keyDown('Z');
        case 22: return keyDown('T');
        case 23: return button(pad::ButtonLeftThumb);
        case 24: return button(pad::ButtonRightThumb);
        case 25: return button(pad::ButtonDpadUp);
        case 26: return button(pad::ButtonDpadDown);
        case 27: return button(pad::ButtonDpadLeft);
        case 28: return button(pad::ButtonDpadRight);
        case 29: return button(pad::ButtonStart);
        case 30: return button(pad::ButtonBack);
        case 31: return keyDown('F') || button(pad::ButtonB);
        default: return false;  // 5, 8, 15 and 20 have no input
    }
}

void InputManager::updateMouse() {
    // Starts from the old position, so a failed read that leaves it untouched gives no movement.
    platform::window::Point current = previousCursor;
    platform::window::getCursorPos(current);
    if (mouseInitialised) {
        mouseDeltaX = current.x - previousCursor.x;
        mouseDeltaY = current.y - previousCursor.y;
    } else {
        mouseDeltaX = mouseDeltaY = 0;
        mouseInitialised = true;
    }
    previousCursor = current;
    if (focused) {
        // Held at the centre of the game window, so the cursor never leaves it.
        platform::window::Point centre{640, 480};
        if (platform::window::isWindow(mouseWindow)) {
            const platform::window::Rect rect = platform::window::getWindowRect(mouseWindow);
            centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        }
        platform::window::setCursorPos(centre.x, centre.y);
        // The next movement is measured from the centre, so the recentring itself does not count.
        // With the centre at (640, 480), a cursor found at (650, 475) gives (10, -5).
        previousCursor = centre;
    } else {
        mouseDeltaX = mouseDeltaY = 0;
        mouseInitialised = true;
    }
}

void InputManager::stickFromRaw(int rawX, int rawY, int deadZone, float divisor, float& x,
                                float& y, float& amount) {
    const float fx = static_cast<float>(rawX), fy = static_cast<float>(rawY);
    const float magnitude = std::sqrt(fx * fx + fy * fy);
    float nx = fx / magnitude, ny = fy / magnitude;
    // A centred stick divides 0 by 0, and the NaN would survive multiplication by a zero amount.
    if (std::isnan(nx)) nx = 0;
    if (std::isnan(ny)) ny = 0;
    // The amount grows from 0 at the edge of the dead zone, without a jump. On the left stick
    // (20000, 0) gives (20000 - 7849) / 24918, about 0.49; a corner such as (30000, 30000) is
    // capped at 1, with x and y about 0.71.
    amount = magnitude <= static_cast<float>(deadZone)
                 ? 0.0f
                 : (std::min(magnitude, 32767.0f) - static_cast<float>(deadZone)) / divisor;
    x = amount * nx;
    y = amount * ny;
}

void InputManager::update(float dt) {
    (void)dt;
    // What went down since the last update counts as down for this whole step.
    tappedThisStep = pressedSinceUpdate;
    // Emptied only after the copy, so presses from here on count for the next update.
    pressedSinceUpdate.reset();
    updateMouse();
    const pad::GamepadState padState = gamepad->getState().gamepad;
    for (int action = 0; action < actionCount; ++action) {
        // Saved before down is overwritten; a press or release is the difference between the two.
        actions[action].wasDown = actions[action].down;
        actions[action].down = bindingDown(action, padState);
    }
    // Cleared after the bindings have read it, so a wheel movement lasts one update.
    wheel = 0;
    if (gamepad->isConnected()) {
        stickFromRaw(padState.thumbLX, padState.thumbLY, leftDeadZone, leftDivisor, leftStickX,
                     leftStickY, leftStickAmount);
        stickFromRaw(padState.thumbRX, padState.thumbRY, rightDeadZone, rightDivisor, rightStickX,
                     rightStickY, rightStickAmount);
    } else {
        leftStickX = leftStickY = leftStickAmount = 0;
        rightStickX = rightStickY = rightStickAmount = 0;
    }
}

bool InputManager::isDown(int action) const { return validAction(action) && actions[action].down; }
// An action out of range is never down and therefore counts as up.
bool InputManager::isUp(int action) const { return !isDown(action); }

bool InputManager::wasPressed(int action) const {
    return validAction(action) && actions[action].down && !actions[action].wasDown;
}

bool InputManager::wasReleased(int action) const {
    return validAction(action) && !actions[action].down && actions[action].wasDown;
}

float InputManager::getMoveX() const {
    // With both directions held, the negative one wins, here and in getMoveY.
    if (isDown(12)) return -1;
    if (isDown(13)) return 1;
    return leftStickX;
}

float InputManager::getMoveY() const {
    if (isDown(11)) return -1;
    if (isDown(10)) return 1;
    return leftStickY;
}

float InputManager::getRunAmount() const { return isDown(14) ? 1.0f : leftStickAmount; }
bool InputManager::isRunHeld() const { return isDown(14); }
bool InputManager::isGamepadConnected() { return gamepad->isConnected(); }

bool InputManager::isKeyPressedRepeat(int virtualKey) {
    if (!isKeyDown(virtualKey)) return false;
    const float now = static_cast<float>(platform::clock::processClock());
    // Only the last accepted key is remembered: held down, it is accepted again once more than 250
    // clock units have passed, while a different key is accepted at once and takes its place.
    // Releasing the key does not restart the wait.
    if (virtualKey == repeatKey && now - repeatTime <= 250.0f) return false;
    repeatKey = virtualKey;
    repeatTime = now;
    return true;
}

void InputManager::onFocusGained() {
    focused = true;
    // Makes the next update take the cursor's position as a fresh start, so movement made while
    // unfocused causes no jump.
    mouseInitialised = false;
}

void InputManager::onFocusLost() {
    focused = false;
    // Buttons held while the focus goes would never see their release.
    leftButton = rightButton = false;
}
