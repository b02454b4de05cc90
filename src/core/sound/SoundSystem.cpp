/*
 * Plays sounds by logical name on top of FMOD and fades their volumes over time. The play methods
 * load or reuse a file's sound, cut whatever holds the same channel name, start a new channel and
 * store it in the name's record. After that, callers mostly set target volumes, and update moves
 * each record toward its target and pauses it at silence. Records, named channels and loaded
 * sounds live in three separate maps, so one file can serve several names. Without a library
 * system the play methods still return a record, but nothing sounds.
 */
#include "core/sound/SoundSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/DebugOutput.h"

namespace snd = platform::sound;

namespace {

constexpr unsigned requiredVersion = 0x44410;
constexpr int virtualChannels = 128;
constexpr float fixedStep = 1.0f / 60.0f;

// The library takes volumes in 0..1 only; a fade that overshoots below 0, or a caller's
// volume above 1, is brought into range first. NaN becomes silence.
float libraryVolume(float volume) {
    // NaN fails both comparisons and so ends as 0; testing for volume < 0 instead would let it
    // through.
    if (volume > 1.0f) return 1.0f;
    return volume > 0.0f ? volume : 0.0f;
}

snd::Vector toLibrary(const btVector3& v) { return snd::Vector{v.x(), v.y(), v.z()}; }

// The error line says what the library refused, not which file: this says that too, once per
// file (a failed file stays cached and is not read again).
void reportUnplayable(const std::string& name, const std::string& file, snd::Result result) {
    if (result == snd::Ok) return;
    debugPrintf("Sound \"%s\": %s cannot be played: %s The sound stays silent.\n", name.c_str(), file.c_str(),
                snd::errorString(result));
}

}  // namespace

SoundSystem& SoundSystem::getInstance() {
    static SoundSystem instance;
    return instance;
}

SoundSystem::SoundSystem() {
    // The physics system is made first, so it outlives this one and can be told goodbye.
    PhysicsSystem::getInstance().addFreedObjectListener(this);
    init();
}

// Unregisters first, so the physics system keeps no pointer to a destroyed listener.
SoundSystem::~SoundSystem() {
    PhysicsSystem::getInstance().removeFreedObjectListener(this);
    release();
}

// Only prints; callers carry on after an error, so they must cope with null sounds and channels
// themselves.
void SoundSystem::checkResult(snd::Result result) {
    if (result == snd::Ok) return;
    std::printf("FMOD error! (%d) %s\n", static_cast<int>(result), snd::errorString(result));
    std::fflush(stdout);
}

// lastResult holds the latest outcome, success included, so a later call that works replaces an
// earlier error.
void SoundSystem::report(snd::Result result) {
    lastResult = result;
    checkResult(result);
}

// Output, speaker mode, buffer size and software format have to be chosen before system->init,
// because FMOD takes them only while the system is not yet initialised. Channel groups come after
// it.
void SoundSystem::init() {
    report(snd::systemCreate(&system));
    if (!system) return;

    report(system->getVersion(&version));
    // An old library is reported but not refused; start-up goes on.
    if (version < requiredVersion) {
        std::printf("Error! You are using an old version of FMOD %u. This program requires %u\n",
                    version, requiredVersion);
        std::fflush(stdout);
    }

    report(system->getNumDrivers(&numDrivers));
    snd::Caps caps = snd::CapsNone;
    // With no sound driver the silent output lets the rest run as usual, and caps stays empty, so
    // the buffer change below is skipped.
    if (numDrivers == 0) {
        report(system->setOutput(snd::OutputNoSound));
    } else {
        report(system->getDriverCaps(0, &caps, nullptr, &speakerMode));
        report(system->setSpeakerMode(speakerMode));
    }
    if (caps & snd::CapsHardwareEmulated) {
        // Emulated drivers need a larger buffer to play without gaps.
        report(system->setDspBufferSize(1024, 10));
    }

    // Zero-filled so that the search below reads an empty string if the driver gives no name.
    char name[256] = {};
    report(system->getDriverInfo(0, name, sizeof name));
    if (std::strstr(name, "SigmaTel")) {
        // These chips play badly at their own rate and format.
        report(system->setSoftwareFormat(48000, snd::SoundFormatPcmFloat, 0, 0,
                                         snd::ResamplerLinear));
    }

    snd::Result initResult = system->init(virtualChannels, snd::Init3DRightHanded);
    if (initResult == snd::ErrOutputCreateBuffer) {
        // The speaker mode the driver reported cannot be opened: fall back to stereo.
        report(system->setSpeakerMode(snd::SpeakerModeStereo));
        initResult = system->init(virtualChannels, snd::Init3DRightHanded);
    } else {
        system->set3DSettings(1.0f, distanceFactor, 2.0f);
    }
    lastResult = initResult;

    // The single listener has index 0, the one setListener moves.
    system->set3DNumListeners(1);

    snd::Result groupResult = system->createChannelGroup("music", &musicGroup);
    if (groupResult != snd::Ok) report(groupResult);
    groupResult = system->createChannelGroup("sfx", &sfxGroup);
    if (groupResult != snd::Ok) report(groupResult);
    if (musicGroup) musicGroup->setVolume(1.0f);
    if (sfxGroup) sfxGroup->setVolume(1.0f);
}

// Keeps one record per name at a fixed address: a repeated play refills the same object, so
// pointers handed out earlier remain valid until release clears the map.
SoundInstance* SoundSystem::storeRecord(const std::string& name, const std::string& file,
                                        const std::string& channelName, snd::Sound* sound,
                                        snd::Channel channel, bool stopOldChannel) {
    auto found = instances.find(name);
    if (found != instances.end()) {
        // The record is reused: volume, target, flags and fade speed stay.
        SoundInstance* record = found->second.get();
        // Stopped before the handle is overwritten; a sound replayed under another channel name
        // would otherwise run on with no record pointing to it.
        if (stopOldChannel) record->channel.stop();
        record->channel = channel;
        record->sound = sound;
        record->file = file;
        record->channelName = channelName;
        return record;
    }
    auto record = std::make_unique<SoundInstance>();
    record->name = name;
    record->channel = channel;
    record->sound = sound;
    record->file = file;
    record->channelName = channelName;
    SoundInstance* stored = record.get();
    instances[name] = std::move(record);
    return stored;
}

// Stops the channel registered under the name and returns its handle. The entry stays in the map
// until registerChannel replaces it. An empty name means the sound shares its channel with no
// other and cuts nothing.
snd::Channel SoundSystem::cutChannel(const std::string& channelName) {
    if (channelName.empty()) return snd::Channel();
    auto registered = channels.find(channelName);
    if (registered == channels.end()) return snd::Channel();
    registered->second.stop();
    return registered->second;
}

void SoundSystem::registerChannel(const std::string& channelName, snd::Channel channel) {
    if (!channelName.empty()) channels[channelName] = channel;
}

// Gives callers a record to work with when there is no system, so they need no null check on the
// result.
SoundInstance* SoundSystem::silentRecord(const std::string& name, const std::string& file,
                                         const std::string& channelName) {
    return storeRecord(name, file, channelName, nullptr, snd::Channel(), false);
}

// Does everything short of playing: finds or loads the sound, frees the channel name and fills the
// record. The cache key is the file, not the name, so two names for one file share a single loaded
// sound. The sound in the returned record is null if loading failed.
SoundInstance* SoundSystem::prepareSound(std::string name, std::string file,
                                         std::string channelName, bool is3D) {
    if (!system) return silentRecord(name, file, channelName);
    snd::Sound* sound = nullptr;
    auto cached = sounds.find(file);
    if (cached != sounds.end()) {
        sound = cached->second;  // keeps the 2D or 3D mode of its first use
    } else {
        const snd::Result created = system->createSound(file.c_str(), snd::ModeDefault, &sound);
        report(created);
        reportUnplayable(name, file, created);
        if (sound && is3D) sound->setMode(snd::Mode3D);
        sounds[file] = sound;  // a failed file is kept too, so it is not read again
    }

    // Whatever plays under the channel name is cut; the record takes that (stopped) channel.
    snd::Channel channel = cutChannel(channelName);
    return storeRecord(name, file, channelName, sound, channel, true);
}

// Like prepareSound, but opens the file as a stream and also starts it, paused and looping, in the
// music group. Both methods share one cache, so a file already loaded by prepareSound is reused
// here as it is.
SoundInstance* SoundSystem::startStream(std::string name, std::string file,
                                        std::string channelName, bool is3D) {
    if (!system) return silentRecord(name, file, channelName);
    snd::Sound* sound = nullptr;
    auto cached = sounds.find(file);
    if (cached != sounds.end()) {
        sound = cached->second;
    } else {
        const snd::Result created = system->createStream(file.c_str(), snd::ModeDefault, &sound);
        report(created);
        reportUnplayable(name, file, created);
        if (sound && is3D) sound->setMode(snd::Mode3D);
        sounds[file] = sound;
    }

    // A stream cuts what plays under its channel name too: the last voice line of the story
    // is a stream on the voices' channel.
    cutChannel(channelName);
    snd::Channel channel;
    // Started paused, so nothing is heard until playMusic has the record and releases it.
    report(system->playSound(snd::ChannelFree, sound, true, &channel));
    channel.setChannelGroup(musicGroup);
    channel.setMode(snd::ModeLoopNormal);
    channel.setLoopCount(-1);
    registerChannel(channelName, channel);
    return storeRecord(name, file, channelName, sound, channel, false);
}

// The channel exists only once playSound has filled it in, so registration, volume and loop mode
// all follow that call.
SoundInstance* SoundSystem::play2D(std::string name, std::string file, std::string channelName,
                                   float volume, float targetVolume, bool loop) {
    SoundInstance* record = prepareSound(name, file, channelName, false);
    if (!system) return record;
    report(system->playSound(snd::ChannelFree, record->sound, false, &record->channel));
    registerChannel(channelName, record->channel);
    // Unequal values start a fade: volume 0 with target 1 at the default speed of 0.25 per second
    // takes 4 seconds of updates.
    record->volume = volume;
    record->targetVolume = targetVolume;
    record->playing = true;
    // The record keeps the unclamped value. A volume of 1.5 fading down at 0.25 per second
    // therefore stays at full loudness for 2 seconds before it is heard to drop.
    record->channel.setVolume(libraryVolume(volume));
    record->channel.setMode(loop ? snd::ModeLoopNormal : snd::ModeLoopOff);
    return record;
}

SoundInstance* SoundSystem::play3D(std::string name, std::string file, std::string channelName,
                                   const btVector3* position, const btVector3* stepVelocity,
                                   bool loop, float volume, float targetVolume,
                                   float minDistance, float maxDistance) {
    snd::Vector where = position ? toLibrary(*position) : snd::Vector();
    snd::Vector velocity;
    // The caller gives movement per fixed step, while FMOD wants units per second: 0.1 per step
    // divided by 1/60 becomes 6.
    if (stepVelocity) velocity = toLibrary(*stepVelocity / fixedStep);

    SoundInstance* record = prepareSound(name, file, channelName, true);
    if (!system) return record;
    record->volume = volume;
    record->targetVolume = targetVolume;
    record->playing = true;
    if (record->channel) record->channel.stop();
    report(system->playSound(snd::ChannelFree, record->sound, false, &record->channel));
    registerChannel(channelName, record->channel);
    record->channel.setVolume(libraryVolume(volume));
    if (loop) {
        report(record->channel.setMode(snd::ModeLoopNormal | snd::Mode3D));
        record->channel.setLoopCount(-1);
    } else {
        // The 3D flag is set on the channel as well, because a cached sound may have been loaded
        // first for 2D use.
        record->channel.setMode(snd::ModeLoopOff | snd::Mode3D);
    }
    report(record->channel.set3DAttributes(&where, &velocity));
    // With a minimum of 0 or less the sound's own distances stay and maxDistance is ignored.
    if (minDistance > 0.0f) record->channel.set3DMinMaxDistance(minDistance, maxDistance);
    return record;
}

SoundInstance* SoundSystem::playMusic(std::string name, std::string file,
                                      std::string channelName, float volume,
                                      float targetVolume, bool loop) {
    SoundInstance* record = startStream(name, file, channelName, false);
    if (!system) return record;
    record->volume = volume;
    record->targetVolume = targetVolume;
    record->playing = true;
    record->channel.setPaused(false);
    // Replaces the looping mode startStream has set, so that music asked to play once ends.
    record->channel.setMode(loop ? snd::ModeLoopNormal : snd::ModeLoopOff);
    record->channel.setVolume(libraryVolume(volume));
    return record;
}

// With both flags false, update lowers the volume to the target of 0 and then pauses the channel.
// stopNow cuts the channel at once. The record itself stays, and an unknown name does nothing.
void SoundSystem::stopSound(std::string name, bool fadeOut, bool stopNow) {
    SoundInstance* record = findSoundInstance(name);
    if (!record) return;
    record->targetVolume = 0.0f;
    // Makes update lower the volume without looking at the target until it reaches 0 or less.
    if (fadeOut) record->fadingOut = true;
    if (stopNow) record->channel.stop();
}

void SoundSystem::stopAll(bool immediate) {
    for (auto& entry : instances) {
        SoundInstance& record = *entry.second;
        record.targetVolume = 0.0f;
        if (immediate) {
            // Volume goes to 0 along with the target; if it stayed higher, the next update would
            // unpause the channel to fade it down.
            record.volume = 0.0f;
            record.channel.setVolume(0.0f);
            record.channel.setPaused(true);
            record.playing = false;
        }
    }
}

// Returns null for a name that has never been prepared or played. The map owns the record, so
// callers must not delete it.
SoundInstance* SoundSystem::findSoundInstance(std::string name) {
    auto found = instances.find(name);
    return found != instances.end() ? found->second.get() : nullptr;
}

// Accepts null, so the result of findSoundInstance can be passed straight in.
void SoundSystem::setInstancePosition(SoundInstance* instance, const btVector3& position) {
    if (!instance) return;
    snd::Vector where = toLibrary(position);
    snd::Vector still;
    instance->channel.set3DAttributes(&where, &still);
}

void SoundSystem::setSoundPosition(std::string name, const btVector3* position) {
    SoundInstance* record = findSoundInstance(name);
    if (record && position) setInstancePosition(record, *position);
}

// Unlike play3D's step velocity, this one is passed on unscaled and must already be in units per
// second. FMOD expects forward and up to be of unit length and at right angles.
void SoundSystem::setListener(const btVector3& position, const btVector3& velocity,
                              const btVector3& forward, const btVector3& up) {
    if (!system) return;
    snd::Vector where = toLibrary(position);
    snd::Vector moving = toLibrary(velocity);
    snd::Vector ahead = toLibrary(forward);
    snd::Vector above = toLibrary(up);
    system->set3DListenerAttributes(0, &where, &moving, &ahead, &above);
}

// Takes one branch per record and call. At 0.25 per second and a step of 1/60 s the volume moves
// by about 0.0042, so a full fade lasts 240 steps. A record resting at a target above 0 matches no
// branch and is left alone.
void SoundSystem::update(float seconds) {
    if (!system) return;
    for (auto& entry : instances) {
        SoundInstance& record = *entry.second;
        if (record.fadingOut) {
            record.channel.setPaused(false);
            // Not limited at 0: from 0.003 a step of 0.0042 gives -0.0012. With a target of 0, the
            // next update lifts that to exactly 0 and the one after pauses the channel.
            record.volume -= record.fadeSpeed * seconds;
            record.channel.setVolume(libraryVolume(record.volume));
            if (record.volume <= 0.0f) record.fadingOut = false;
        } else if (record.targetVolume > record.volume) {
            // A record paused at volume 0 resumes where it stopped.
            record.channel.setPaused(false);
            // The minimum lands exactly on the target; an overshoot would make the volume swing
            // around it from update to update.
            record.volume = std::min(record.volume + record.fadeSpeed * seconds, record.targetVolume);
            record.channel.setVolume(libraryVolume(record.volume));
        } else if (record.targetVolume < record.volume) {
            record.channel.setPaused(false);
            record.volume = std::max(record.volume - record.fadeSpeed * seconds, record.targetVolume);
            record.channel.setVolume(libraryVolume(record.volume));
        } else if (record.volume <= 0.0f && record.targetVolume <= 0.0f) {
            // Paused, not stopped, so raising targetVolume later picks the sound up again.
            record.channel.setPaused(true);
            record.playing = false;
        }
    }
    // FMOD needs this regular call to apply 3D changes and recycle channels; it comes last so that
    // this update's volumes are included.
    system->update();
}

float SoundSystem::getCpuUsage() {
    float total = 0.0f;
    if (system) system->getCpuUsage(nullptr, nullptr, nullptr, &total);
    return total;
}

// The key is the object's address, so a second call for the same object replaces its surface.
void SoundSystem::setFootstepSound(const btCollisionObject* object, std::string surface) {
    footstepSounds[object] = surface;
}

// Without this, a new object allocated at the freed address would inherit the old one's surface.
void SoundSystem::onObjectFreed(const btCollisionObject* object) { footstepSounds.erase(object); }

// Groups go before the system that made them. Releasing an FMOD system also frees its sounds, so
// the cached pointers are just dropped. Nulling the members makes a second call harmless and turns
// later updates into no-ops, but record pointers held elsewhere are dead from here on.
void SoundSystem::release() {
    if (musicGroup) musicGroup->release();
    if (sfxGroup) sfxGroup->release();
    musicGroup = nullptr;
    sfxGroup = nullptr;
    if (system) system->release();
    system = nullptr;
    instances.clear();
    channels.clear();
    sounds.clear();
}
