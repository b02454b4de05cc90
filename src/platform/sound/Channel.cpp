#include "platform/sound/Channel.h"

#include "platform/sound/ModeFlags.h"
#include "platform/sound/System.h"
#include "platform/sound/Voice.h"

namespace platform::sound {

Voice* Channel::resolve(System** system) const {
    *system = System::find(systemSerial);
    return *system ? (*system)->voiceFor(*this) : nullptr;
}

Result Channel::stop() {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    system->retire(*voice);
    return Ok;
}

Result Channel::setPaused(bool paused) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    voice->setPaused(paused);
    return Ok;
}

Result Channel::setVolume(float volume) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    if (!(volume >= 0.0f && volume <= 1.0f)) return ErrInvalidParam;
    voice->volume = volume;
    system->applyGain(*voice);
    return Ok;
}

Result Channel::setMode(Mode mode) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    if (!isValidMode(mode)) return ErrInvalidParam;
    applyMode(mode, voice->looping, voice->is3D);
    voice->applyLooping();
    system->applySpatial(*voice);
    return Ok;
}

Result Channel::setLoopCount(int loopCount) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    if (loopCount < -1) return ErrInvalidParam;
    voice->loopCount = loopCount;
    voice->applyLooping();
    return Ok;
}

Result Channel::setChannelGroup(ChannelGroup* group) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    if (group && !system->ownsGroup(group)) return ErrInvalidParam;
    voice->group = group ? group : system->masterGroup;
    system->applyGain(*voice);
    return Ok;
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    if (!voice->is3D) return ErrNeeds3D;
    if (position) voice->position = *position;
    if (velocity) voice->velocity = *velocity;
    system->applySpatial(*voice);
    return Ok;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance) {
    System* system = nullptr;
    Voice* voice = resolve(&system);
    if (!voice) return ErrInvalidHandle;
    if (!voice->is3D) return ErrNeeds3D;
    if (!(minDistance > 0.0f) || !(maxDistance >= minDistance)) return ErrInvalidParam;
    voice->minDistance = minDistance;
    voice->maxDistance = maxDistance;
    system->applySpatial(*voice);
    return Ok;
}

}  // namespace platform::sound
