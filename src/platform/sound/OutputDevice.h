#pragma once
// Inside the sound library; the game includes System.h, Sound.h, Channel.h and ChannelGroup.h.
// The OpenAL device and context the system mixes into. When no device is wanted or none
// opens, a loopback device stands in: it mixes like a real one, on the system's update,
// and its output is dropped.
#include <vector>

#include "platform/sound/Result.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace platform::sound {

class OutputDevice {
public:
    struct Settings {
        bool noSound = false;
        int sampleRate = 0;         // 0: the device's own
        unsigned updateLength = 0;  // frames mixed at a time; 0: the device's own
        int sources = 128;
    };

    OutputDevice() = default;
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;
    ~OutputDevice();

    // Opens the default device, or the silent one; makes its context current.
    Result open(const Settings& settings);

    bool silent() const { return loopback; }
    int sampleRate() const { return rate; }

    // Silent output only: mixes the time since the last call, at most a quarter of a second.
    void renderElapsed();

    // Index of the resampler of this name, -1 when OpenAL has none such.
    int resamplerIndex(const char* name) const;

private:
    bool openLoopback(const Settings& settings);

    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
    bool loopback = false;
    int rate = 0;
    double lastRender = 0.0;  // seconds of the mix clock
    unsigned clockChangesSeen = 0;
    double framesOwed = 0.0;
    std::vector<float> scratch;
};

}  // namespace platform::sound
