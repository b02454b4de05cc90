#pragma once
// The game's sound player: starts the sound library with fallbacks for poor hardware, loads and
// caches sounds and music streams by file, plays them under logical names as SoundInstance
// records whose volume it fades every fixed update, places 3D sounds and the listener, and
// answers which footstep surface lies under a point.
//
// A sound is addressed by three texts: its logical name (the record), its file, and a channel
// name. Every play with a channel name registers its channel under that name, and the next
// play under the same name stops that channel first (so a new voice line on "goddess" cuts
// the one still playing).
//
// A file the library cannot play (missing, damaged, cut short, not sound) gets the library's
// error line on standard output and, once, a line on the debugger output naming the file and
// the sound; the sound's record is kept and stays silent.
//
// Footstep surfaces are kept by collision object; the physics bridge says when an object is
// freed, and its surface is forgotten with it.
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <string>

#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundInstance.h"
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/Result.h"
#include "platform/sound/System.h"

class TransformComponent;

class SoundSystem : private PhysicsSystem::FreedObjectListener {
public:
    static SoundSystem& getInstance();

    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;
    ~SoundSystem();

    void init();

    // stepVelocity is a displacement per fixed update (1/60 s). A minimum distance of 0 or
    // less keeps the library's distance defaults. After release the plays still hand back the
    // name's record, with nothing loaded and no channel.
    SoundInstance* play2D(std::string name, std::string file, std::string channelName,
                          float volume, float targetVolume, bool loop);
    SoundInstance* play3D(std::string name, std::string file, std::string channelName,
                          const btVector3* position, const btVector3* stepVelocity, bool loop,
                          float volume, float targetVolume, float minDistance,
                          float maxDistance);
    SoundInstance* playMusic(std::string name, std::string file, std::string channelName,
                             float volume, float targetVolume, bool loop);

    // The loading steps of the plays: a cached sample (or stream) of the file, the record of
    // the name, and the channel the channel name held, stopped.
    SoundInstance* prepareSound(std::string name, std::string file, std::string channelName,
                                bool is3D);
    SoundInstance* startStream(std::string name, std::string file, std::string channelName,
                               bool is3D);

    // Target 0, so the update fades the sound out; stopNow also stops its channel at once.
    void stopSound(std::string name, bool fadeOut, bool stopNow);
    // Every record's target 0; immediate also silences and pauses every channel now.
    void stopAll(bool immediate);

    SoundInstance* findSoundInstance(std::string name);

    void setInstancePosition(SoundInstance* instance, const btVector3& position);
    void setSoundPosition(std::string name, const btVector3* position);
    void setListener(const btVector3& position, const btVector3& velocity,
                     const btVector3& forward, const btVector3& up);

    // Fades every record toward its target (name order), then updates the library.
    void update(float seconds);

    // The library's total processor use in percent.
    float getCpuUsage();

    void setFootstepSound(const btCollisionObject* object, std::string surface);
    // The surface of the body straight below the transform: "NULL" over nothing, the empty text
    // over a body without a surface.
    std::string getFootstepSound(TransformComponent* transform);

    void release();

    // For a result other than Ok, one line on standard output:
    // "FMOD error! (" code ") " and the library's text.
    void checkResult(platform::sound::Result result);

    int lastResult = 0;
    platform::sound::System* system = nullptr;
    unsigned version = 0;
    int numDrivers = 0;
    platform::sound::SpeakerMode speakerMode = platform::sound::SpeakerModeStereo;
    std::map<const btCollisionObject*, std::string> footstepSounds;
    float distanceFactor = 1.0f;
    std::map<std::string, platform::sound::Sound*> sounds;  // by file; kept while the system lives
    std::map<std::string, std::unique_ptr<SoundInstance>> instances;
    platform::sound::ChannelGroup* musicGroup = nullptr;
    platform::sound::ChannelGroup* sfxGroup = nullptr;
    std::map<std::string, platform::sound::Channel> channels;

private:
    SoundSystem();
    // A body that goes takes its footstep surface with it.
    void onObjectFreed(const btCollisionObject* object) override;
    // The channel registered under the name is stopped; the new one takes its place.
    platform::sound::Channel cutChannel(const std::string& channelName);
    void registerChannel(const std::string& channelName, platform::sound::Channel channel);
    // What the plays hand back once the library is released: the name's record, silent.
    SoundInstance* silentRecord(const std::string& name, const std::string& file,
                                const std::string& channelName);
    // Stores the result as the latest recorded one and writes the error line for a failure.
    void report(platform::sound::Result result);
    SoundInstance* storeRecord(const std::string& name, const std::string& file,
                               const std::string& channelName, platform::sound::Sound* sound,
                               platform::sound::Channel channel, bool stopOldChannel);
};
