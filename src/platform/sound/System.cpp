/*
 * Plays sounds on OpenAL sources. The set-up calls store their settings, init opens the device
 * with them and makes one voice per source, and playSound binds a loaded sound to a voice and
 * hands back a handle. The handle carries the system's serial, the voice index and the voice's
 * generation, which tells a finished play from a later one on the same voice. Streams are refilled
 * by update and, unless init is told otherwise, by a thread as well; the mutex keeps the two
 * apart. Voices, sounds and groups belong to the system, and release takes them down in a fixed
 * order.
 */
#include "platform/sound/System.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/sound/Decoder.h"
#include "platform/sound/DriverReport.h"
#include "platform/sound/ModeFlags.h"
#include "platform/sound/OutputDevice.h"
#include "platform/sound/Voice.h"

namespace platform::sound {
namespace {

constexpr int maxVoices = 256;           // OpenAL Soft's own source limit
constexpr float speedOfSound = 343.3f;   // metres per second
// An average of 0 fed a sample of 10 goes to 2, then to 3.6 if the next sample is 10 too.
constexpr float cpuSmoothing = 0.2f;     // weight of the newest update in the averages
// How often the stream thread looks at the streams: far less than the ~0.19 s of one stream
// buffer, so a buffer played out is refilled long before the queue runs dry.
constexpr std::chrono::milliseconds streamRefillPeriod(10);

// Channel handles name their system by serial, so a handle outliving its system is refused
// instead of followed.
struct LiveSystem {
    uint32_t serial;
    System* system;
};
// The list is a local static, so it is built on first use and does not depend on the order in
// which globals are initialized.
std::vector<LiveSystem>& liveSystems() {
    static std::vector<LiveSystem> systems;
    return systems;
}
uint32_t nextSerial = 1;

// A value outside the enum, such as a cast integer, gives 0; setSpeakerMode uses that as its test
// for a valid mode.
int channelsOf(SpeakerMode mode) {
    switch (mode) {
    case SpeakerModeMono: return 1;
    case SpeakerModeStereo: return 2;
    case SpeakerModeQuad: return 4;
    case SpeakerMode5Point1: return 6;
    case SpeakerMode7Point1: return 8;
    }
    return 0;
}

// The steady clock does not go backwards, so the differences taken in update and feedStreams can
// stay unsigned.
uint64_t nowNanoseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Reading the OpenAL error also clears it. Callers read it once before a run of calls, so that an
// older error is not blamed on them.
bool alFailed() { return alGetError() != AL_NO_ERROR; }

}  // namespace

Result systemCreate(System** system) {
    if (!system) return ErrInvalidParam;
    *system = new System();
    return Ok;
}

// The object enters the live list as it is constructed, so its serial can be looked up even before
// init.
System::System() : serial(nextSerial++) { liveSystems().push_back({serial, this}); }

System::~System() {
    auto& systems = liveSystems();
    systems.erase(std::remove_if(systems.begin(), systems.end(),
                                 [this](const LiveSystem& live) { return live.system == this; }),
                  systems.end());
}

// Serials are compared, not addresses: a new system may be allocated where a dead one was, but it
// has another serial.
System* System::find(uint32_t serial) {
    for (const LiveSystem& live : liveSystems()) {
        if (live.serial == serial) return live.system;
    }
    return nullptr;
}

std::vector<DriverDescription> System::outputDrivers() const {
    // The silent output is a driver of its own.
    if (output == OutputNoSound) return {DriverDescription{"No sound output"}};
    return reportedDrivers();
}

Result System::getVersion(unsigned* version) {
    if (!version) return ErrInvalidParam;
    *version = libraryVersion;
    return Ok;
}

Result System::getNumDrivers(int* numDrivers) {
    if (!numDrivers) return ErrInvalidParam;
    *numDrivers = static_cast<int>(outputDrivers().size());
    return Ok;
}

// init reads the output type when it opens the device, so a change after that is refused.
Result System::setOutput(OutputType type) {
    if (initialized) return ErrInitialized;
    if (type != OutputAutoDetect && type != OutputNoSound) return ErrInvalidParam;
    output = type;
    return Ok;
}

Result System::getDriverCaps(int driver, Caps* caps, int* outputRate, SpeakerMode* mode) {
    std::vector<DriverDescription> drivers = outputDrivers();
    // The list is built afresh on each call and follows the chosen output type; with the silent
    // output, index 0 is the sole valid one.
    if (driver < 0 || driver >= static_cast<int>(drivers.size())) return ErrInvalidParam;
    if (caps) *caps = drivers[driver].caps;
    if (outputRate) *outputRate = 0;  // drivers here do not report a preferred rate
    if (mode) *mode = drivers[driver].speakerMode;
    return Ok;
}

Result System::setSpeakerMode(SpeakerMode mode) {
    if (initialized) return ErrInitialized;
    if (channelsOf(mode) == 0) return ErrInvalidParam;
    speakerMode = mode;
    return Ok;
}

Result System::setDspBufferSize(unsigned bufferLength, int numBuffers) {
    if (initialized) return ErrInitialized;
    if (bufferLength == 0 || numBuffers <= 0) return ErrInvalidParam;
    dspBufferLength = bufferLength;  // OpenAL keeps its own number of buffers
    return Ok;
}

Result System::getDriverInfo(int driver, char* name, int nameLength) {
    std::vector<DriverDescription> drivers = outputDrivers();
    if (driver < 0 || driver >= static_cast<int>(drivers.size())) return ErrInvalidParam;
    if (!name || nameLength <= 0) return ErrInvalidParam;
    // One byte is kept for the terminator: with a nameLength of 8, at most 7 bytes of the name are
    // copied. The check above keeps nameLength - 1 from going negative.
    size_t length = std::min(drivers[driver].name.size(), static_cast<size_t>(nameLength - 1));
    std::memcpy(name, drivers[driver].name.data(), length);
    name[length] = '\0';
    return Ok;
}

Result System::setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels,
                                 int maxInputChannels, Resampler resampler) {
    if (initialized) return ErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000 || format != SoundFormatPcmFloat ||
        numOutputChannels < 0 || maxInputChannels < 0 || resampler != ResamplerLinear) {
        return ErrInvalidParam;
    }
    // OpenAL mixes in floating point already, and the output layout is its own: only the rate
    // and the resampler change anything.
    softwareRate = sampleRate;
    linearResampler = true;
    return Ok;
}

Result System::init(int maxChannels, InitFlags flags) {
    if (initialized) return ErrInitialized;
    // Flag bits outside these two are refused: 3 sets both and passes, 4 does not.
    if (maxChannels < 1 || (flags & ~(Init3DRightHanded | InitStreamFromUpdate)) != 0) {
        return ErrInvalidParam;
    }

    if (output != OutputNoSound) {
        std::vector<DriverDescription> drivers = outputDrivers();
        // The first driver stands for the output here. 5.1 needs 6 channels, so a driver with 2
        // fails, and because initialized is still false the caller can pick a smaller speaker mode
        // and call init again. An empty driver list skips the test.
        if (!drivers.empty() && channelsOf(speakerMode) > drivers[0].outputChannels) {
            return ErrOutputCreateBuffer;
        }
    }

    OutputDevice::Settings settings;
    settings.noSound = output == OutputNoSound;
    settings.sampleRate = softwareRate;
    settings.updateLength = dspBufferLength;
    // A request for 1000 channels gets 256 voices.
    settings.sources = std::min(maxChannels, maxVoices);
    auto opened = std::make_unique<OutputDevice>();
    Result result = opened->open(settings);
    if (result != Ok) return result;
    // The device is kept only once it is open, so a failed open leaves the system as it was.
    device = std::move(opened);

    alGetError();
    for (int i = 0; i < settings.sources; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        // Running out of sources is not an error as long as one was made: the system goes on with
        // fewer voices than asked for, and playSound takes over older plays sooner.
        if (alFailed()) break;
        voices.push_back(std::make_unique<Voice>(source));
    }
    if (voices.empty()) {
        device.reset();
        return ErrMemory;
    }
    // With -1, Voice::applyResampler leaves the source's resampler alone.
    resampler = linearResampler ? device->resamplerIndex("Linear") : -1;
    rightHanded = (flags & Init3DRightHanded) != 0;
    // Ahead is +z in left-handed coordinates. set3DListenerAttributes turns z around, so this
    // default reaches OpenAL as -z, just as the right-handed default does.
    if (!rightHanded) listenerForward = Vector{0.0f, 0.0f, 1.0f};
    // Settings given to set3DSettings before init were only stored; this is where they reach
    // OpenAL.
    alDopplerFactor(dopplerScale);
    alSpeedOfSound(speedOfSound * distanceFactor);

    masterGroup = new ChannelGroup(this, "master");
    groups.push_back(masterGroup);
    initialized = true;
    lastUpdateNanoseconds = nowNanoseconds();
    // The thread starts last because it walks the voices at once, and they must be complete by
    // then.
    if (!(flags & InitStreamFromUpdate)) streamThread = std::thread(&System::feedStreams, this);
    return Ok;
}

void System::feedStreams() {
    // The lock is held through a round of refills and given up only inside wait_for, which is when
    // calls from outside get their turn.
    std::unique_lock<std::mutex> guard(mutex);
    while (!streamThreadStopping) {
        // Taken with the lock already held, so time spent waiting for it does not count as busy.
        uint64_t start = nowNanoseconds();
        for (auto& voice : voices) {
            if (voice->inUse && voice->sound && voice->sound->stream) voice->refresh();
        }
        streamThreadBusyNanoseconds += nowNanoseconds() - start;
        // The predicate keeps a spurious wake from cutting the pause short and lets a stop end it
        // at once.
        streamWake.wait_for(guard, streamRefillPeriod, [this] { return streamThreadStopping; });
    }
}

void System::stopStreamThread() {
    // There is nothing to join when init never ran or streams are fed from update alone.
    if (!streamThread.joinable()) return;
    {
        // The flag is set under the lock so that the thread cannot miss it between testing the
        // predicate and going to sleep. The lock must be gone before join: the thread needs it to
        // wake up and leave its loop.
        std::lock_guard<std::mutex> guard(mutex);
        streamThreadStopping = true;
    }
    streamWake.notify_all();
    streamThread.join();
}

Result System::set3DSettings(float doppler, float factor, float rolloff) {
    std::lock_guard<std::mutex> guard(mutex);
    // The tests are written as negations so that NaN, which fails every comparison, is refused
    // too.
    if (!(doppler >= 0.0f) || !(factor > 0.0f) || !(rolloff >= 0.0f)) return ErrInvalidParam;
    dopplerScale = doppler;
    distanceFactor = factor;
    rolloffScale = rolloff;
    if (initialized) {
        alDopplerFactor(dopplerScale);
        // The factor is the number of position units in a metre: at 100, sound travels 34330 units
        // per second.
        alSpeedOfSound(speedOfSound * distanceFactor);
        // Rolloff is a property of each source, so voices in use have to be placed again; later
        // plays pick it up in playSound.
        for (auto& voice : voices) {
            if (voice->inUse) applySpatial(*voice);
        }
    }
    return Ok;
}

Result System::set3DNumListeners(int numListeners) {
    return numListeners == 1 ? Ok : ErrInvalidParam;  // one listener is all OpenAL has
}

Result System::set3DListenerAttributes(int listener, const Vector* position,
                                       const Vector* velocity, const Vector* forward,
                                       const Vector* up) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!initialized) return ErrUninitialized;
    if (listener != 0) return ErrInvalidParam;
    // OpenAL is right-handed, so left-handed vectors have their z negated. Voice does the same for
    // sources, and the two must agree or sounds would come from the wrong side.
    float flip = rightHanded ? 1.0f : -1.0f;
    if (position) alListener3f(AL_POSITION, position->x, position->y, flip * position->z);
    if (velocity) alListener3f(AL_VELOCITY, velocity->x, velocity->y, flip * velocity->z);
    if (forward) listenerForward = *forward;
    if (up) listenerUp = *up;
    // OpenAL takes forward and up together as six floats. The one not given comes from the last
    // call, which is why both are remembered unflipped.
    if (forward || up) {
        ALfloat orientation[6] = {listenerForward.x, listenerForward.y, flip * listenerForward.z,
                                  listenerUp.x, listenerUp.y, flip * listenerUp.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    return Ok;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group) {
    if (!group) return ErrInvalidParam;
    *group = nullptr;
    if (!name) return ErrInvalidParam;
    std::lock_guard<std::mutex> guard(mutex);
    if (!initialized) return ErrUninitialized;
    *group = new ChannelGroup(this, name);
    // The system owns the group from here on, until releaseGroup or release deletes it.
    groups.push_back(*group);
    return Ok;
}

Result System::createSound(const char* file, Mode mode, Sound** sound) {
    return createFromFile(file, mode, false, sound);
}

Result System::createStream(const char* file, Mode mode, Sound** sound) {
    return createFromFile(file, mode, true, sound);
}

Result System::createFromFile(const char* file, Mode mode, bool stream, Sound** sound) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!sound) return ErrInvalidParam;
    *sound = nullptr;
    if (!file || !isValidMode(mode)) return ErrInvalidParam;
    if (!initialized) return ErrUninitialized;

    std::unique_ptr<Decoder> decoder;
    Result result = Decoder::open(file, &decoder);
    if (result != Ok) return result;

    // Held by a unique_ptr until it joins the list, so each early return below frees the half-made
    // sound.
    std::unique_ptr<Sound> made(new Sound());
    made->file = file;
    made->stream = stream;
    made->channels = decoder->channels();
    made->sampleRate = decoder->sampleRate();
    applyMode(mode, made->looping, made->is3D);
    alGetError();
    if (stream) {
        // The buffers are only created here. Voice::bind fills them when a play starts, so a
        // stream with nothing to decode is first noticed in playSound.
        alGenBuffers(Sound::streamBufferCount, made->streamBuffers);
        if (alFailed()) return ErrMemory;
        made->decoder = std::move(decoder);
    } else {
        // Decoded once, whole; the file is closed again.
        std::vector<int16_t> samples;
        // Reads count frames while the vector counts samples: for stereo, 16384 frames take 32768
        // elements.
        std::vector<int16_t> chunk(16384 * static_cast<size_t>(made->channels));
        while (int64_t frames = decoder->read(chunk.data(), 16384)) {
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * made->channels);
        }
        if (samples.empty()) return ErrFileBad;
        alGenBuffers(1, &made->buffer);
        if (alFailed()) return ErrMemory;
        // The size is in bytes: one second of 44100 Hz stereo is 88200 samples, or 176400 bytes.
        alBufferData(made->buffer, made->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                     made->sampleRate);
        if (alFailed()) return ErrMemory;
    }
    *sound = made.get();
    sounds.push_back(std::move(made));
    return Ok;
}

// Returns a voice that is cleared and not in use. Needs at least one voice, which init guarantees,
// and the lock held by the caller.
Voice* System::takeVoice(Sound* sound) {
    // A stream has one decoder, so playing it again takes over the channel it plays on.
    if (sound->stream && sound->streamVoice >= 0) {
        Voice* own = voices[sound->streamVoice].get();
        // Retiring raises the voice's generation, which makes the handle of the earlier play
        // invalid.
        retire(*own);
        return own;
    }
    Voice* oldest = nullptr;
    for (auto& voice : voices) {
        // Plays that ended since the last update are cleared on the way, so they are reused before
        // a sounding one is cut off.
        if (voice->inUse && voice->finished()) retire(*voice);
        if (!voice->inUse) return voice.get();
        // Start serials only grow, so the smallest belongs to the earliest start: among 7, 5 and
        // 9, the voice with 5 goes.
        if (!oldest || voice->startSerial < oldest->startSerial) oldest = voice.get();
    }
    retire(*oldest);  // every channel busy: the one playing longest is taken over
    return oldest;
}

Result System::playSound(ChannelIndex index, Sound* sound, bool paused, Channel* channel) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!channel) return ErrInvalidParam;
    *channel = Channel();
    if (!initialized) return ErrUninitialized;
    if (index != ChannelFree || !sound) return ErrInvalidParam;
    // The pointer is only compared, not followed, until it is found in the list, so a sound this
    // system does not own is refused.
    auto owned = std::find_if(sounds.begin(), sounds.end(),
                              [sound](const std::unique_ptr<Sound>& s) { return s.get() == sound; });
    if (owned == sounds.end()) return ErrInvalidParam;

    Voice* voice = takeVoice(sound);
    voice->inUse = true;
    voice->startSerial = nextStartSerial++;
    // The group must be set before applyGain, which reads its volume; clear leaves it null.
    voice->group = masterGroup;
    voice->paused = paused;
    voice->volume = 1.0f;
    voice->position = Vector();
    voice->velocity = Vector();
    voice->minDistance = 1.0f;
    voice->maxDistance = 10000.0f;
    // Fails when a stream yields no data for even one buffer.
    if (!voice->bind(sound)) {
        retire(*voice);
        return ErrFileBad;
    }
    uint32_t voiceIndex = 0;
    while (voices[voiceIndex].get() != voice) ++voiceIndex;
    // Set only after bind succeeded; takeVoice uses it to find the stream's voice, and
    // Voice::clear puts it back to -1.
    if (sound->stream) sound->streamVoice = static_cast<int>(voiceIndex);
    // Gain, placement and resampler are set before start so that they hold from the first sample.
    // A paused voice is prepared the same way, and start leaves it silent.
    applyGain(*voice);
    applySpatial(*voice);
    voice->applyResampler(resampler);
    voice->start();
    *channel = Channel(serial, voiceIndex, voice->generation);
    return Ok;
}

// Refuses a handle whose index is out of range or whose generation has passed. A play that has
// just run out is retired here instead of waiting for update, so its handle goes invalid at once.
Voice* System::voiceFor(const Channel& channel) {
    if (channel.index >= voices.size()) return nullptr;
    Voice& voice = *voices[channel.index];
    if (!voice.inUse || voice.generation != channel.generation) return nullptr;
    if (voice.finished()) {
        retire(voice);
        return nullptr;
    }
    return &voice;
}

void System::retire(Voice& voice) {
    // An already cleared voice is skipped, so its generation does not go up again for nothing.
    if (voice.inUse || voice.sound) voice.clear();
}

// The master volume multiplies in once. With master and group both at 0.5 and the voice at 0.8,
// the source gets 0.2; a voice directly in the master group gets 0.4.
void System::applyGain(Voice& voice) {
    float groupGain = voice.group->volume;
    if (voice.group != masterGroup) groupGain *= masterGroup->volume;
    voice.applyGain(groupGain);
}

void System::applySpatial(Voice& voice) {
    Voice::Placement placement;
    placement.rightHanded = rightHanded;
    placement.rolloffScale = rolloffScale;
    voice.applyPlacement(placement);
}

void System::applyGroupGains() {
    for (auto& voice : voices) {
        if (voice->inUse) applyGain(*voice);
    }
}

Result System::releaseGroup(ChannelGroup* group) {
    auto found = std::find(groups.begin(), groups.end(), group);
    // The master group cannot be released: it is where voices start out and where those of a
    // released group go.
    if (found == groups.end() || group == masterGroup) return ErrInvalidParam;
    // Voices move to the master group before the delete, or their group pointers would dangle.
    // They play on, and the gains are worked out again without the released group's volume.
    for (auto& voice : voices) {
        if (voice->group == group) voice->group = masterGroup;
    }
    groups.erase(found);
    delete group;
    applyGroupGains();
    return Ok;
}

bool System::ownsGroup(const ChannelGroup* group) const {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

Result System::update() {
    std::lock_guard<std::mutex> guard(mutex);
    if (!initialized) return ErrUninitialized;
    uint64_t start = nowNanoseconds();
    device->renderElapsed();
    uint64_t mixed = nowNanoseconds();
    uint64_t streaming = 0;
    for (auto& voice : voices) {
        if (!voice->inUse) continue;
        // A stream that ran dry before the end of its file does not count as finished; it goes on
        // to refresh, which queues more data and starts it again.
        if (voice->finished()) {
            retire(*voice);
            continue;
        }
        if (voice->sound->stream) {
            uint64_t before = nowNanoseconds();
            voice->refresh();
            streaming += nowNanoseconds() - before;
        } else {
            voice->refresh();
        }
    }
    uint64_t end = nowNanoseconds();
    // The stream thread's refills since the last update count as streaming too.
    uint64_t threadStreaming = streamThreadBusyNanoseconds;
    streamThreadBusyNanoseconds = 0;

    uint64_t interval = end - lastUpdateNanoseconds;
    lastUpdateNanoseconds = end;
    // Two updates within one clock tick would otherwise divide by zero.
    if (interval > 0) {
        auto percent = [interval](uint64_t busy) {
            return 100.0f * static_cast<float>(busy) / static_cast<float>(interval);
        };
        auto smooth = [](float& average, float sample) {
            average += cpuSmoothing * (sample - average);
        };
        // With 16 ms between updates, 0.8 ms of mixing is a sample of 5 percent.
        smooth(dspUsage, percent(mixed - start));
        smooth(streamUsage, percent(streaming + threadStreaming));
        // Only the refills made in this call are subtracted; the thread's work lies outside the
        // span from mixed to end.
        smooth(updateUsage, percent(end - mixed - streaming));
    }
    return Ok;
}

Result System::getCpuUsage(float* dsp, float* stream, float* updateShare, float* total) {
    std::lock_guard<std::mutex> guard(mutex);
    if (dsp) *dsp = dspUsage;
    if (stream) *stream = streamUsage;
    if (updateShare) *updateShare = updateUsage;
    if (total) *total = dspUsage + streamUsage + updateUsage;
    return Ok;
}

Result System::release() {
    // The thread goes first, since it walks the voices and sounds torn down below.
    stopStreamThread();
    for (auto& voice : voices) {
        // Voices are cleared while the sounds still exist, because clear writes to the stream's
        // sound. It also detaches the buffers, which OpenAL will not delete while a source holds
        // them.
        retire(*voice);
        ALuint source = voice->source;
        alDeleteSources(1, &source);
    }
    voices.clear();
    sounds.clear();
    for (ChannelGroup* group : groups) delete group;
    groups.clear();
    masterGroup = nullptr;
    // The device goes after the voices and sounds, whose sources and buffers live in it.
    device.reset();
    // The destructor takes the system off the live list, so handles still held by callers no
    // longer find it.
    delete this;
    return Ok;
}

}  // namespace platform::sound
