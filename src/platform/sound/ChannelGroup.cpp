#include "platform/sound/ChannelGroup.h"

#include "platform/sound/System.h"

namespace platform::sound {

Result ChannelGroup::setVolume(float newVolume) {
    if (!(newVolume >= 0.0f && newVolume <= 1.0f)) return ErrInvalidParam;
    volume = newVolume;
    owner->applyGroupGains();
    return Ok;
}

Result ChannelGroup::release() { return owner->releaseGroup(this); }

}  // namespace platform::sound
