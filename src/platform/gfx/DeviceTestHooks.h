#pragma once
// What tests force on a device or look at in it, and the game never does.
#include "platform/gfx/Device.h"
#include "platform/gfx/RenderBackend.h"

namespace platform::gfx {

// Forces the loss that a minimised full-screen window causes: the device reports itself lost
// until it is marked ready for a reset.
void simulateDeviceLoss(Device* device, bool readyForReset);
// The filtering a sampler ends up with once its states are combined.
SamplerFiltering samplerFiltering(const Device* device, unsigned sampler);
// Live default-pool resources, which must all be released before a reset.
int defaultPoolResources(const Device* device);
// Draws so far that sampled a texture they were drawing into (see RenderBackend).
unsigned long selfSampledDraws(const Device* device);
// Fresh buffer storage asked of the graphics API so far, and the bytes sent into buffers.
BufferTraffic bufferTraffic(const Device* device);

}  // namespace platform::gfx
