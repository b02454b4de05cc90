/*
 * Changes a group under its system's lock and leaves the work on its channels to the system.
 */
#include "platform/sound/ChannelGroup.h"

#include <mutex>

#include "platform/sound/System.h"

namespace platform::sound {

Result ChannelGroup::setVolume(float newVolume) {
    if (!(newVolume >= 0.0f && newVolume <= 1.0f)) return ErrInvalidParam;
    std::lock_guard<std::mutex> guard(owner->mutex);
    volume = newVolume;
    owner->applyGroupGains();
    return Ok;
}

Result ChannelGroup::release() {
    System* system = owner;  // the group is gone once released
    // The lock is the system's, so it can still be unlocked after the group is freed.
    std::lock_guard<std::mutex> guard(system->mutex);
    return system->releaseGroup(this);
}

}  // namespace platform::sound
