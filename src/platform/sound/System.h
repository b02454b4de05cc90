#pragma once
// The sound system: output set-up and start, sound and stream loading, playing on channels,
// channel groups, the 3D listener, the per-frame update and its processor use. Mixing and
// output are OpenAL's; files are decoded by libsndfile (WAV, Ogg Vorbis, MP3).
//
// Once started, a thread of the system's own keeps the playing streams fed, so music and voices
// play on while the caller's updates stall (a level load, a long frame). It runs nothing but
// the system's own refills; every call from outside takes the same lock.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/Channel.h"
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/DriverReport.h"
#include "platform/sound/Result.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class OutputDevice;
class Voice;

class System {
public:
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Result getVersion(unsigned* version);
    Result getNumDrivers(int* numDrivers);

    // Set-up before init.
    Result setOutput(OutputType output);
    Result getDriverCaps(int driver, Caps* caps, int* outputRate, SpeakerMode* speakerMode);
    Result setSpeakerMode(SpeakerMode speakerMode);
    Result setDspBufferSize(unsigned bufferLength, int numBuffers);
    Result getDriverInfo(int driver, char* name, int nameLength);
    Result setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels,
                             int maxInputChannels, Resampler resampler);

    // Opens the output with this many channels and starts the stream thread (unless the flags
    // ask for streams fed from update). Without a usable device the system runs silently (and
    // says so once on standard error).
    Result init(int maxChannels, InitFlags flags);

    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DNumListeners(int numListeners);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);

    Result createChannelGroup(const char* name, ChannelGroup** group);

    // A sample decodes the whole file now; a stream opens it and decodes while it plays.
    // On failure *sound is null.
    Result createSound(const char* file, Mode mode, Sound** sound);
    Result createStream(const char* file, Mode mode, Sound** sound);

    // Starts the sound on a channel. Playing a stream that is already playing takes over its
    // own channel (the old handle goes invalid). On failure *channel is null.
    Result playSound(ChannelIndex index, Sound* sound, bool paused, Channel* channel);

    // Once per frame: refills streams (besides the stream thread), retires finished channels,
    // counts loops.
    Result update();

    // Processor use in percent of the time between updates.
    Result getCpuUsage(float* dsp, float* stream, float* update, float* total);

    // Frees the system with its sounds, groups and channels; the pointer is dead afterwards.
    Result release();

private:
    friend Result systemCreate(System** system);
    friend class Channel;
    friend class ChannelGroup;

    System();
    ~System();

    static System* find(uint32_t serial);
    // The drivers of the chosen output type.
    std::vector<DriverDescription> outputDrivers() const;
    Result createFromFile(const char* file, Mode mode, bool stream, Sound** sound);
    // The voice a handle names, or null once that play is over.
    Voice* voiceFor(const Channel& channel);
    Voice* takeVoice(Sound* sound);
    void retire(Voice& voice);
    void applyGain(Voice& voice);
    void applySpatial(Voice& voice);
    void applyGroupGains();
    Result releaseGroup(ChannelGroup* group);
    bool ownsGroup(const ChannelGroup* group) const;
    // The stream thread: refills every playing stream, then sleeps a little, until stopped.
    void feedStreams();
    void stopStreamThread();

    uint32_t serial;
    bool initialized = false;
    OutputType output = OutputAutoDetect;
    SpeakerMode speakerMode = SpeakerModeStereo;
    unsigned dspBufferLength = 0;
    int softwareRate = 0;
    bool linearResampler = false;
    bool rightHanded = false;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    int resampler = -1;
    Vector listenerForward{0.0f, 0.0f, -1.0f};
    Vector listenerUp{0.0f, 1.0f, 0.0f};

    std::unique_ptr<OutputDevice> device;
    std::vector<std::unique_ptr<Voice>> voices;
    uint64_t nextStartSerial = 1;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<ChannelGroup*> groups;  // the master group first
    ChannelGroup* masterGroup = nullptr;

    // Processor use: busy time of the last updates against the time between them.
    uint64_t lastUpdateNanoseconds = 0;
    float dspUsage = 0.0f, streamUsage = 0.0f, updateUsage = 0.0f;

    // Held by every call from outside and by the stream thread while it refills.
    std::mutex mutex;
    std::thread streamThread;
    std::condition_variable streamWake;
    bool streamThreadStopping = false;
    uint64_t streamThreadBusyNanoseconds = 0;  // since the last update
};

// Makes a system object; *system is null on failure.
Result systemCreate(System** system);

}  // namespace platform::sound
