#pragma once
// Keyboard, mouse and the first gamepad as 32 numbered actions, two sticks and a mouse
// movement, sampled once per fixed step.
#include <bitset>

#include "core/input/Gamepad.h"
#include "platform/window/Window.h"

class InputManager {
public:
    static constexpr int actionCount = 32;

    static InputManager* getInstance();

    void update(float dt);

    bool isDown(int action) const;
    bool isUp(int action) const;
    bool wasPressed(int action) const;
    bool wasReleased(int action) const;

    float getMoveX() const;
    float getMoveY() const;
    float getRunAmount() const;
    bool isRunHeld() const;
    bool isGamepadConnected();

    bool isKeyDown(int virtualKey) const;
    bool isKeyPressedRepeat(int virtualKey);

    void onFocusGained();
    void onFocusLost();
    // A key went down (the window's key-down message). The next update counts it as down even
    // when it is released again before that update, so a tap shorter than a step is not lost.
    void onKeyPressed(int virtualKey);
    void setLeftButton(bool down);
    void setRightButton(bool down);
    void setWheel(int delta) { wheel = delta; }

    // The window whose centre the cursor is held at while it has the focus.
    void setMouseWindow(platform::window::Handle window) { mouseWindow = window; }

    // The dead-zone mapping of one stick: raw signed 16-bit values to a direction scaled by the
    // deflection beyond the dead zone (0..1).
    static void stickFromRaw(int rawX, int rawY, int deadZone, float divisor, float& x, float& y,
                             float& amount);

    float leftStickX = 0, leftStickY = 0, leftStickAmount = 0;
    float rightStickX = 0, rightStickY = 0, rightStickAmount = 0;
    int mouseDeltaX = 0, mouseDeltaY = 0;

private:
    InputManager();
    bool bindingDown(int action, const platform::pad::GamepadState& pad) const;
    bool tapped(int virtualKey) const;
    void updateMouse();

    struct Action {
        bool down = false;
        bool wasDown = false;
    };

    Gamepad* gamepad;
    // Keys and mouse buttons (by their key codes) pressed since the latest update, and those the
    // current step counts as down whatever their state now.
    std::bitset<256> pressedSinceUpdate;
    std::bitset<256> tappedThisStep;
    bool leftButton = false;
    bool rightButton = false;
    int wheel = 0;
    int repeatKey = 0;
    float repeatTime = 0;
    Action actions[actionCount];
    platform::window::Point previousCursor;
    bool mouseInitialised = false;
    bool focused = false;
    platform::window::Handle mouseWindow = nullptr;
};
