/*
 * Frees a sound's OpenAL buffers and changes its default mode.
 */
#include "platform/sound/Sound.h"

#include <AL/al.h>

#include "platform/sound/Decoder.h"
#include "platform/sound/ModeFlags.h"

namespace platform::sound {

Sound::~Sound() {
    // OpenAL refuses to delete a buffer still attached to a source, so voices must let go first.
    if (buffer) alDeleteBuffers(1, &buffer);
    if (stream) alDeleteBuffers(streamBufferCount, streamBuffers);
}

Result Sound::setMode(Mode mode) {
    if (!isValidMode(mode)) return ErrInvalidParam;
    applyMode(mode, looping, is3D);
    return Ok;
}

}  // namespace platform::sound
