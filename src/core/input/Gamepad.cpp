/*
 * Polls the pad anew on each call, clearing the kept state first so no old input lingers.
 */
#include "core/input/Gamepad.h"

platform::pad::State Gamepad::getState() {
    state_ = platform::pad::State{};
    platform::pad::getState(index_, &state_);
    return state_;
}

bool Gamepad::isConnected() {
    platform::pad::State probe;
    return platform::pad::getState(index_, &probe) == platform::pad::ErrorSuccess;
}
