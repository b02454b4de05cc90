/*
 * Lets tests force a device into the lost state and read its internal counters and derived sampler
 * filtering. The free functions forward to a struct that Device names as a friend, so private
 * members are reached in one place only.
 */
#include "platform/gfx/DeviceTestHooks.h"

namespace platform::gfx {

struct DeviceTestAccess {
    static void loseDevice(Device* device, bool readyForReset) {
        device->lost_ = true;
        // `lost_` is set either way; this second flag separates a device that is still lost from
        // one that is ready to be reset.
        device->simulatedLost_ = !readyForReset;
    }
    static SamplerFiltering filtering(const Device* device, unsigned sampler) {
        return device->samplerFiltering(sampler);
    }
    static int defaultPool(const Device* device) { return device->defaultPoolResources_; }
    static unsigned long selfSampled(const Device* device) { return device->backend()->selfSampledDraws(); }
    static BufferTraffic traffic(const Device* device) { return device->backend()->bufferTraffic(); }
};

void simulateDeviceLoss(Device* device, bool readyForReset) { DeviceTestAccess::loseDevice(device, readyForReset); }

SamplerFiltering samplerFiltering(const Device* device, unsigned sampler) {
    return DeviceTestAccess::filtering(device, sampler);
}

int defaultPoolResources(const Device* device) { return DeviceTestAccess::defaultPool(device); }

unsigned long selfSampledDraws(const Device* device) { return DeviceTestAccess::selfSampled(device); }

BufferTraffic bufferTraffic(const Device* device) { return DeviceTestAccess::traffic(device); }

}  // namespace platform::gfx
