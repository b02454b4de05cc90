/*
 * Translates an SDL controller into the game's pad layout, and can attach a virtual SDL joystick
 * that is driven in that same layout. getState polls SDL, settles on one open controller and
 * converts its buttons and axes. The virtual setters convert the other way and do nothing until
 * attachVirtualPad has succeeded. Both directions share the button table, and the open handles
 * persist between calls.
 */
#include "platform/pad/Pad.h"

#include <SDL.h>

#include <algorithm>

namespace platform::pad {
namespace {

// Kept open between polls; it may refer to the virtual pad, so detachVirtualPad closes it as well.
SDL_GameController* controller = nullptr;
int virtualIndex = -1;
SDL_Joystick* virtualJoystick = nullptr;

bool ensureSubsystem() {
    // SDL counts subsystem starts, so repeated polls must not add another.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SDL_GameController* firstController() {
    // A connected controller stays the choice when others appear; once it is unplugged, its handle
    // is closed and the scan starts again.
    if (controller && SDL_GameControllerGetAttached(controller)) return controller;
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            controller = SDL_GameControllerOpen(i);
            // A controller that fails to open does not end the scan.
            if (controller) break;
        }
    }
    return controller;
}

// SDL's y axes point down; the game's point up.
int16_t upward(Sint16 value) { return static_cast<int16_t>(value == -32768 ? 32767 : -value); }

// Negative values count as released. The product is computed in int: 16384 * 255 / 32767 gives
// 127, and 32767 gives 255.
uint8_t triggerByte(Sint16 value) { return static_cast<uint8_t>(std::max<int>(0, value) * 255 / 32767); }

struct ButtonPair {
    SDL_GameControllerButton sdl;
    Button bit;
};

// Searched by SDL button in getState and by bit in setVirtualButton, so one row serves both
// directions.
constexpr ButtonPair buttonPairs[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, ButtonDpadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ButtonDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, ButtonDpadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ButtonDpadRight},
    {SDL_CONTROLLER_BUTTON_START, ButtonStart},          {SDL_CONTROLLER_BUTTON_BACK, ButtonBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, ButtonLeftThumb},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ButtonRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ButtonLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ButtonRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, ButtonA},                  {SDL_CONTROLLER_BUTTON_B, ButtonB},
    {SDL_CONTROLLER_BUTTON_X, ButtonX},                  {SDL_CONTROLLER_BUTTON_Y, ButtonY},
};

}  // namespace

unsigned getState(unsigned userIndex, State* state) {
    // With a null state nothing is written; the later failures return a zeroed one.
    if (!state) return ErrorDeviceNotConnected;
    *state = State{};
    if (userIndex != 0 || !ensureSubsystem()) return ErrorDeviceNotConnected;
    // Polls without an event loop, and comes before the controller is chosen so that an unplugging
    // is noticed.
    SDL_GameControllerUpdate();
    SDL_GameController* pad = firstController();
    if (!pad) return ErrorDeviceNotConnected;
    GamepadState& g = state->gamepad;
    for (const ButtonPair& pair : buttonPairs)
        if (SDL_GameControllerGetButton(pad, pair.sdl)) g.buttons |= pair.bit;
    g.leftTrigger = triggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    g.rightTrigger = triggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    g.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // Full up arrives as -32768, whose negation does not fit 16 bits, so it becomes 32767.
    g.thumbLY = upward(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    g.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    g.thumbRY = upward(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return ErrorSuccess;
}

bool attachVirtualPad() {
    if (virtualJoystick) return true;
    if (!ensureSubsystem()) return false;
    virtualIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                             SDL_CONTROLLER_BUTTON_MAX, 0);
    if (virtualIndex < 0) return false;
    virtualJoystick = SDL_JoystickOpen(virtualIndex);
    return virtualJoystick != nullptr;
}

void detachVirtualPad() {
    if (!virtualJoystick) return;
    // This handle may be on the virtual device, so it goes before the detach; the next getState
    // scans again.
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    SDL_JoystickClose(virtualJoystick);
    virtualJoystick = nullptr;
    SDL_JoystickDetachVirtual(virtualIndex);
    virtualIndex = -1;
}

void setVirtualButton(Button button, bool down) {
    if (!virtualJoystick) return;
    // The match is exact, so several bits combined into one value press nothing.
    for (const ButtonPair& pair : buttonPairs)
        if (pair.bit == button) SDL_JoystickSetVirtualButton(virtualJoystick, pair.sdl, down ? 1 : 0);
}

void setVirtualAxis(Axis axis, int value) {
    if (!virtualJoystick) return;
    auto clamp16 = [](int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); };
    switch (axis) {
        case Axis::LeftX: SDL_JoystickSetVirtualAxis(virtualJoystick, SDL_CONTROLLER_AXIS_LEFTX, clamp16(value)); break;
        // Negating as int before clamping turns -32768 into 32768, which then clamps to 32767.
        case Axis::LeftY: SDL_JoystickSetVirtualAxis(virtualJoystick, SDL_CONTROLLER_AXIS_LEFTY, clamp16(-value)); break;
        case Axis::RightX: SDL_JoystickSetVirtualAxis(virtualJoystick, SDL_CONTROLLER_AXIS_RIGHTX, clamp16(value)); break;
        case Axis::RightY: SDL_JoystickSetVirtualAxis(virtualJoystick, SDL_CONTROLLER_AXIS_RIGHTY, clamp16(-value)); break;
        case Axis::LeftTrigger:
            // Scales 255 to 32767; larger inputs are clamped after scaling.
            SDL_JoystickSetVirtualAxis(virtualJoystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, clamp16(value * 32767 / 255));
            break;
        case Axis::RightTrigger:
            SDL_JoystickSetVirtualAxis(virtualJoystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, clamp16(value * 32767 / 255));
            break;
    }
}

}  // namespace platform::pad
