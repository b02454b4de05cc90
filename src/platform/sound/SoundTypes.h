#pragma once
// Constants and plain types shared by the sound calls: output types, driver capabilities,
// speaker modes, software formats, init flags, sound and channel modes, vectors.

namespace platform::sound {

// This library's version, in the encoding 0xAAAABBCC for AAAA.BB.CC.
constexpr unsigned libraryVersion = 0x00044410;

enum OutputType : int {
    OutputAutoDetect = 0,
    OutputNoSound = 2,  // mix nothing audible; every call still works
};

// Driver capability bits.
using Caps = unsigned;
constexpr Caps CapsNone = 0;
constexpr Caps CapsHardwareEmulated = 1u << 2;  // the driver mixes in software behind the OS

enum SpeakerMode : int {
    SpeakerModeMono = 1,
    SpeakerModeStereo = 2,
    SpeakerModeQuad = 3,
    SpeakerMode5Point1 = 4,
    SpeakerMode7Point1 = 5,
};

enum SoundFormat : int {
    SoundFormatPcmFloat = 5,
};

enum Resampler : int {
    ResamplerLinear = 1,
};

using InitFlags = unsigned;
constexpr InitFlags InitNormal = 0;
// No stream thread: streams are refilled by update alone, and run dry when it stalls.
constexpr InitFlags InitStreamFromUpdate = 1;
constexpr InitFlags Init3DRightHanded = 2;  // positions are right-handed (x right, y up, -z ahead)

// Sound and channel modes; flags that are not given leave the current setting as it is.
using Mode = unsigned;
constexpr Mode ModeDefault = 0;  // 2D, not looping
constexpr Mode ModeLoopOff = 1;
constexpr Mode ModeLoopNormal = 2;
constexpr Mode Mode3D = 16;

// Where playSound finds its channel.
enum ChannelIndex : int {
    ChannelFree = -1,  // any channel not in use; the oldest one is taken over when none is
};

struct Vector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

}  // namespace platform::sound
