#pragma once
// The record of one logical sound name: what it plays, on which channel, and the volume the
// sound system fades toward its target every update. Reused each time the name plays again.
#include <string>

#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"

class SoundInstance {
public:
    std::string name;
    std::string channelName;          // the channel name it was prepared with
    platform::sound::Channel channel;  // null before the first play
    platform::sound::Sound* sound = nullptr;
    float volume = 1.0f;
    float targetVolume = 1.0f;  // other code sets this to fade the sound
    bool playing = false;       // set by every play, cleared once paused at volume 0
    float fadeSpeed = 0.25f;    // volume units per second
    bool fadingOut = false;
    std::string file;
    // Only the player's footstep emitters use these: the ground name and "walk" or "run".
    std::string surface;
    std::string gait;
};
