/*
 * Gives the sound system an OpenAL context to mix into, from a real device if one opens and
 * otherwise from a loopback device. A real device mixes by itself; the loopback one advances only
 * when renderElapsed asks it for the frames due since the last call. The clock and the listener
 * for that silent mix are shared by the whole process, and each output compares a change counter
 * to notice a new clock. open must succeed before the other work here makes sense, as it sets the
 * rate and the starting time.
 */
#include "platform/sound/OutputDevice.h"

#include "platform/sound/SilentOutputTap.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace platform::sound {
namespace {

constexpr int defaultRate = 44100;
// Small blocks: OpenAL glides a changed volume over one block, so changes are heard at once.
constexpr int renderChunkFrames = 256;

// Held inside a function so that it is constructed on first use, even when set during static
// initialisation.
MixListener& tap() {
    static MixListener listener;
    return listener;
}

MixClock& mixClock() {
    static MixClock clock;
    return clock;
}
// Counts the clocks set, so an output open across a change starts again from the new clock.
unsigned mixClockChanges = 0;

double mixClockSeconds() {
    if (mixClock()) return mixClock()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sayRunningSilently() {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "Sound: no sound device in use; running without sound output.\n");
}

// OpenAL Soft's null backend: opens, mixes, and plays nothing.
bool isNullBackend(ALCdevice* device) {
    const char* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    return name && std::strcmp(name, "No Output") == 0;
}

}  // namespace

void setSilentOutputTap(MixListener listener) { tap() = std::move(listener); }

void setSilentOutputClock(MixClock clock) {
    mixClock() = std::move(clock);
    ++mixClockChanges;
}

OutputDevice::~OutputDevice() {
    if (context) {
        // A context must not be current when it is destroyed, and a device can be closed only once
        // its contexts are gone.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

Result OutputDevice::open(const Settings& settings) {
    if (!settings.noSound) {
        device = alcOpenDevice(nullptr);
        if (device) {
            std::vector<ALCint> attributes = {ALC_MONO_SOURCES, settings.sources,
                                              ALC_STEREO_SOURCES, settings.sources};
            if (settings.sampleRate > 0) {
                attributes.insert(attributes.end(), {ALC_FREQUENCY, settings.sampleRate});
            }
            if (settings.updateLength > 0) {
                int deviceRate = settings.sampleRate > 0 ? settings.sampleRate : defaultRate;
                // OpenAL takes updates per second, not a block length: 1024 frames at 44100 Hz
                // become 43. A block longer than a second would divide to 0, so 1 is the least.
                int refresh = std::max(1, deviceRate / static_cast<int>(settings.updateLength));
                attributes.insert(attributes.end(), {ALC_REFRESH, refresh});
            }
            attributes.push_back(0);
            context = alcCreateContext(device, attributes.data());
            // Closing the device here lets the loopback branch below start from null pointers.
            if (!context) {
                alcCloseDevice(device);
                device = nullptr;
            }
        }
        // The null backend runs on its own like a real device, so loopback stays false and
        // renderElapsed does nothing for it.
        if (context && isNullBackend(device)) sayRunningSilently();
    }
    if (!context) {
        sayRunningSilently();
        if (!openLoopback(settings)) return ErrMemory;
    }
    // The distance model belongs to the current context, so this comes before it. The rate is read
    // back because the device may not grant the one requested.
    alcMakeContextCurrent(context);
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    lastRender = mixClockSeconds();
    clockChangesSeen = mixClockChanges;
    return Ok;
}

bool OutputDevice::openLoopback(const Settings& settings) {
    device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return false;
    int sampleRate = settings.sampleRate > 0 ? settings.sampleRate : defaultRate;
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                           ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                           ALC_FREQUENCY, sampleRate,
                           ALC_MONO_SOURCES, settings.sources,
                           ALC_STEREO_SOURCES, settings.sources,
                           0};
    context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    loopback = true;
    scratch.resize(2 * renderChunkFrames);
    return true;
}

void OutputDevice::renderElapsed() {
    if (!loopback) return;
    double now = mixClockSeconds();
    // Times from two clocks cannot be subtracted, so after a change the elapsed time counts from
    // now.
    if (clockChangesSeen != mixClockChanges) {
        clockChangesSeen = mixClockChanges;
        lastRender = now;
    }
    double due = std::max(0.0, now - lastRender) * rate + framesOwed;
    lastRender = now;
    // At 44100 Hz, 0.0101 s makes 445.41 frames: 445 are mixed, in chunks of 256 and 189, and 0.41
    // is carried over so that rounding does not slow the sound. After a full second only 11025 are
    // mixed and the rest is dropped.
    int frames = static_cast<int>(std::min(due, 0.25 * rate));
    framesOwed = due - frames > 1.0 ? 0.0 : due - frames;  // a long stall is not caught up
    while (frames > 0) {
        int chunk = std::min(frames, renderChunkFrames);
        alcRenderSamplesSOFT(device, scratch.data(), chunk);
        if (tap()) tap()(scratch.data(), chunk, rate);
        frames -= chunk;
    }
}

// The list is OpenAL's own, so a context must be current, and an index should not be kept for
// another implementation.
int OutputDevice::resamplerIndex(const char* name) const {
    ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i) {
        const ALchar* resampler = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        if (resampler && std::strcmp(resampler, name) == 0) return i;
    }
    return -1;
}

}  // namespace platform::sound
