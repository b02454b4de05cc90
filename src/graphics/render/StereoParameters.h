#pragma once
// What the renderer last learnt from the stereo driver: whether stereo was active and its three
// values, which fill the stereo parameter texture the shaders read. Without the driver every
// question fails, stereo counts as inactive and the values stay 0.
#include "platform/stereo/Stereo.h"

struct StereoParameters {
    // Asks the driver again. True when the texture must be rewritten: the active state or a
    // value changed, or this is the first unforced refresh after a forced one (or after start).
    bool refresh(bool force);

    float eyeSeparation = 0;
    float separation = 0;  // percent
    float convergence = 0;
    platform::stereo::StereoHandle handle = nullptr;
    bool handleCreated = false;
    bool active = false;
    bool lastForce = true;
};
