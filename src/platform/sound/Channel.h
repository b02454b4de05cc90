#pragma once
// A channel: one playing instance of a sound. The handle is a small value; once its sound
// ends, is stopped, or its channel is taken over by another play, every call on it returns
// ErrInvalidHandle. A default handle is null and answers the same way.
#include <cstdint>

#include "platform/sound/Result.h"
#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class ChannelGroup;
class System;
class Voice;

class Channel {
public:
    Channel() = default;

    // True when the handle names a channel at all (it may have gone invalid since).
    explicit operator bool() const { return systemSerial != 0; }
    bool operator==(const Channel& other) const {
        return systemSerial == other.systemSerial && index == other.index &&
               generation == other.generation;
    }
    bool operator!=(const Channel& other) const { return !(*this == other); }

    Result stop();
    Result setPaused(bool paused);
    Result setVolume(float volume);  // 0..1; anything else is rejected
    Result setMode(Mode mode);
    Result setLoopCount(int loopCount);  // -1 forever, 0 once, n: n more times
    Result setChannelGroup(ChannelGroup* group);  // null puts it back into the master group
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);

private:
    friend class System;
    Channel(uint32_t systemSerial, uint32_t index, uint32_t generation)
        : systemSerial(systemSerial), index(index), generation(generation) {}
    // Runs call(system, voice) on the voice of this play with the system's lock held;
    // ErrInvalidHandle once the play is over or the system gone.
    template <typename Call>
    Result onVoice(Call call) const;

    uint32_t systemSerial = 0;
    uint32_t index = 0;
    uint32_t generation = 0;
};

}  // namespace platform::sound
