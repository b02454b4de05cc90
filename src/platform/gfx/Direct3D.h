#pragma once
// The graphics entry point: makes the one device on a game window.
#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/Result.h"

namespace platform::gfx {

class Device;

constexpr unsigned sdkVersion = 32;
constexpr unsigned createHardwareVertexProcessing = 64;
enum DeviceType : int { DeviceTypeHal = 1 };

// What the device can make, as far as the game asks before it has one.
struct DeviceCaps {
    unsigned maxTextureWidth = 0;
    unsigned maxTextureHeight = 0;  // the back buffer and render targets are held to the same
};

class Direct3D {
public:
    // The limits of the device this adapter makes, read without making one.
    Result getDeviceCaps(unsigned adapter, DeviceType type, DeviceCaps* caps);
    // Creates the device on the parameters' window; `focusWindow` takes keyboard focus.
    Result createDevice(unsigned adapter, DeviceType type, window::Handle focusWindow,
                        unsigned behaviourFlags, PresentParameters* parameters, Device** device);
    unsigned long release();
};

// Null when this layer was built for another interface version or no display exists.
Direct3D* direct3DCreate9(unsigned version);

}  // namespace platform::gfx
