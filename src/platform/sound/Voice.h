#pragma once
// Inside the sound library; the game includes System.h, Sound.h, Channel.h and ChannelGroup.h.
// One channel's OpenAL source and the state the channel calls change: which sound it plays,
// its group, pause, volume, loop mode and count, 2D or 3D placement. A voice is reused for
// play after play; its generation counts the plays, so old channel handles can be told from
// the current one.
#include <cstdint>
#include <vector>

#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class ChannelGroup;
class Sound;

class Voice {
public:
    // How 3D positions reach OpenAL, shared by every voice of a system.
    struct Placement {
        bool rightHanded = false;
        float rolloffScale = 1.0f;
    };

    explicit Voice(unsigned source) : source(source) {}
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Binds the sound (the whole sample, or a stream's first buffers) with the sound's mode;
    // false when a stream has nothing to play.
    bool bind(Sound* sound);
    // Starts playback unless the voice is paused.
    void start();
    void setPaused(bool pause);
    void applyGain(float groupGain) const;
    void applyPlacement(const Placement& placement) const;
    void applyLooping();
    void applyResampler(int resampler) const;

    // True once the sound has played out (a stream: its last buffer; never while paused).
    bool finished() const;
    // Keeps a playing stream fed, restarts one that ran dry, counts a sample's loops.
    void refresh();
    // Stops and frees the voice; the handle of this play goes invalid.
    void clear();

    const unsigned source;
    uint32_t generation = 1;
    bool inUse = false;
    uint64_t startSerial = 0;
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr;
    bool paused = false;
    float volume = 1.0f;
    bool looping = false;
    int loopCount = -1;
    bool is3D = false;
    Vector position;
    Vector velocity;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;

private:
    bool fillStreamBuffer(unsigned buffer);
    int sourceState() const;

    int lastSampleOffset = 0;
    int resumeOffset = 0;
    bool streamEnded = false;
    std::vector<unsigned> idleStreamBuffers;
    std::vector<int16_t> pcm;
};

}  // namespace platform::sound
