/*
 * Each call on a playing sound goes through onVoice, which turns the handle into a live voice
 * under the system's lock and runs a small lambda on it. The setters with limits check their
 * arguments before they write a field, so a refused call changes nothing. As the handle is
 * resolved first, a finished play answers ErrInvalidHandle even when the argument is bad too.
 */
#include "platform/sound/Channel.h"

#include <mutex>

#include "platform/sound/ModeFlags.h"
#include "platform/sound/System.h"
#include "platform/sound/Voice.h"

namespace platform::sound {

template <typename Call>
Result Channel::onVoice(Call call) const {
    // The system is found by serial number, not by a stored pointer, so a handle kept after its
    // system is gone is refused instead of followed.
    System* system = System::find(systemSerial);
    if (!system) return ErrInvalidHandle;
    std::lock_guard<std::mutex> guard(system->mutex);
    Voice* voice = system->voiceFor(*this);
    if (!voice) return ErrInvalidHandle;
    return call(*system, *voice);
}

Result Channel::stop() {
    return onVoice([](System& system, Voice& voice) {
        system.retire(voice);
        return Ok;
    });
}

Result Channel::setPaused(bool paused) {
    return onVoice([paused](System&, Voice& voice) {
        voice.setPaused(paused);
        return Ok;
    });
}

Result Channel::setVolume(float volume) {
    return onVoice([volume](System& system, Voice& voice) {
        // A negated range test, so that NaN, which fails both comparisons, is refused too.
        if (!(volume >= 0.0f && volume <= 1.0f)) return ErrInvalidParam;
        voice.volume = volume;
        system.applyGain(voice);
        return Ok;
    });
}

Result Channel::setMode(Mode mode) {
    return onVoice([mode](System& system, Voice& voice) {
        if (!isValidMode(mode)) return ErrInvalidParam;
        // ModeLoopNormal alone leaves is3D as it was, and no flag turns 3D off again.
        applyMode(mode, voice.looping, voice.is3D);
        voice.applyLooping();
        system.applySpatial(voice);
        return Ok;
    });
}

Result Channel::setLoopCount(int loopCount) {
    return onVoice([loopCount](System&, Voice& voice) {
        if (loopCount < -1) return ErrInvalidParam;
        voice.loopCount = loopCount;
        voice.applyLooping();
        return Ok;
    });
}

Result Channel::setChannelGroup(ChannelGroup* group) {
    return onVoice([group](System& system, Voice& voice) {
        if (group && !system.ownsGroup(group)) return ErrInvalidParam;
        voice.group = group ? group : system.masterGroup;
        system.applyGain(voice);
        return Ok;
    });
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity) {
    return onVoice([position, velocity](System& system, Voice& voice) {
        if (!voice.is3D) return ErrNeeds3D;
        if (position) voice.position = *position;
        if (velocity) voice.velocity = *velocity;
        system.applySpatial(voice);
        return Ok;
    });
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance) {
    return onVoice([minDistance, maxDistance](System& system, Voice& voice) {
        if (!voice.is3D) return ErrNeeds3D;
        // Equal distances pass but a minimum of 0 does not: 5 and 5 is accepted, 0 and 10 is
        // refused.
        if (!(minDistance > 0.0f) || !(maxDistance >= minDistance)) return ErrInvalidParam;
        voice.minDistance = minDistance;
        voice.maxDistance = maxDistance;
        system.applySpatial(voice);
        return Ok;
    });
}

}  // namespace platform::sound
