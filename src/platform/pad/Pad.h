#pragma once
// The state of a gamepad in the layout the game reads: button bits, triggers 0..255 and signed
// 16-bit sticks with y pointing up.
#include <cstdint>

namespace platform::pad {

enum Button : uint16_t {
    ButtonDpadUp = 0x0001,
    ButtonDpadDown = 0x0002,
    ButtonDpadLeft = 0x0004,
    ButtonDpadRight = 0x0008,
    ButtonStart = 0x0010,
    ButtonBack = 0x0020,
    ButtonLeftThumb = 0x0040,
    ButtonRightThumb = 0x0080,
    ButtonLeftShoulder = 0x0100,
    ButtonRightShoulder = 0x0200,
    ButtonA = 0x1000,
    ButtonB = 0x2000,
    ButtonX = 0x4000,
    ButtonY = 0x8000,
};

struct GamepadState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

struct State {
    uint32_t packetNumber = 0;
    GamepadState gamepad;
};

constexpr unsigned ErrorSuccess = 0;
constexpr unsigned ErrorDeviceNotConnected = 1167;

// Fills `state` for the pad with this user index (0 is the first pad found).
unsigned getState(unsigned userIndex, State* state);

// A software pad that the system sees as a real controller: for tests and tools.
enum class Axis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
bool attachVirtualPad();
void detachVirtualPad();
void setVirtualButton(Button button, bool down);
// Sticks in the layout above (y up); triggers 0..255.
void setVirtualAxis(Axis axis, int value);

}  // namespace platform::pad
