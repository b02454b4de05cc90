#pragma once
// The one graphics device of the game window: frame control, presentation and device state.
#include <cstdint>

#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Result.h"

namespace platform::gfx {

using Color = uint32_t;  // ARGB

// The OpenGL context and window behind a device; known only inside this layer.
struct DeviceBackend;

class Device {
public:
    Device(DeviceBackend* backend, const PresentParameters& parameters);
    ~Device();

    Result clear(unsigned rectCount, const void* rects, unsigned flags, Color color, float z,
                 unsigned stencil);
    Result beginScene();
    Result endScene();
    Result present(const void* sourceRect, const void* destRect, window::Handle overrideWindow,
                   const void* dirtyRegion);
    // Ok while usable; ErrorDeviceLost while lost; ErrorDeviceNotReset once it can be reset.
    Result testCooperativeLevel();
    Result reset(PresentParameters* parameters);

    Result setRenderState(RenderState state, unsigned value);
    Result getRenderState(RenderState state, unsigned* value) const;
    Result setSamplerState(unsigned sampler, SamplerState state, unsigned value);
    Result getSamplerState(unsigned sampler, SamplerState state, unsigned* value) const;
    Result setFVF(unsigned fvf);
    Result getFVF(unsigned* fvf) const;

    unsigned long release();

    // Tests force the loss that a minimised full-screen window causes: the device reports itself
    // lost until it is marked ready for a reset.
    void simulateDeviceLoss(bool readyForReset);

    const PresentParameters& presentParameters() const { return parameters_; }

private:
    void applyPresentParameters();

    DeviceBackend* backend_;
    PresentParameters parameters_;
    bool inScene_ = false;
    bool lost_ = false;
    bool simulatedLost_ = false;
    unsigned renderStates_[renderStateCount] = {};
    unsigned samplerStates_[samplerCount][samplerStateCount] = {};
    unsigned fvf_ = 0;
};

}  // namespace platform::gfx
