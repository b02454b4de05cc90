#pragma once
// The first gamepad, read through the platform's pad state.
#include "platform/pad/Pad.h"

class Gamepad {
public:
    explicit Gamepad(unsigned index) : index_(index) {}

    // A missing pad reads as nothing pressed and sticks centred.
    platform::pad::State getState();
    bool isConnected();

private:
    unsigned index_;
    platform::pad::State state_;
};
