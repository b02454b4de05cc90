#pragma once
// A named group of channels whose volume scales every channel in it. Every channel belongs
// to exactly one group; the system's master group holds those not put anywhere else and
// scales every group.
#include <string>

#include "platform/sound/Result.h"

namespace platform::sound {

class System;

class ChannelGroup {
public:
    ChannelGroup(const ChannelGroup&) = delete;
    ChannelGroup& operator=(const ChannelGroup&) = delete;

    Result setVolume(float volume);  // 0..1; anything else is rejected
    // Frees the group; its channels move to the master group. The pointer is dead afterwards.
    Result release();

private:
    friend class System;
    ChannelGroup(System* owner, std::string name) : owner(owner), name(std::move(name)) {}
    ~ChannelGroup() = default;

    System* owner;
    std::string name;
    float volume = 1.0f;
};

}  // namespace platform::sound
