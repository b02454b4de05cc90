#pragma once
// Inside the sound library; the game includes System.h, Sound.h, Channel.h and ChannelGroup.h.
// How a mode value changes the loop and 3D settings of a sound or a channel.
#include "platform/sound/SoundTypes.h"

namespace platform::sound {

constexpr Mode knownModeBits = ModeLoopOff | ModeLoopNormal | Mode3D;

// False for bits this library does not know and for both loop flags at once.
inline bool isValidMode(Mode mode) {
    return (mode & ~knownModeBits) == 0 &&
           (mode & (ModeLoopOff | ModeLoopNormal)) != (ModeLoopOff | ModeLoopNormal);
}

// Applies the flags that are given; the rest stay.
inline void applyMode(Mode mode, bool& looping, bool& is3D) {
    if (mode & ModeLoopOff) looping = false;
    if (mode & ModeLoopNormal) looping = true;
    if (mode & Mode3D) is3D = true;
}

}  // namespace platform::sound
