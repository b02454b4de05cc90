#include "platform/sound/Voice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alext.h>

#include "platform/sound/Decoder.h"
#include "platform/sound/Sound.h"

namespace platform::sound {
namespace {

constexpr int streamBufferFrames = 8192;

ALenum formatFor(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// OpenAL is right-handed; left-handed positions have their z turned around.
void setVector(ALuint source, ALenum what, const Vector& v, bool rightHanded) {
    alSource3f(source, what, v.x, v.y, rightHanded ? v.z : -v.z);
}

}  // namespace

bool Voice::bind(Sound* played) {
    sound = played;
    looping = played->looping;
    loopCount = -1;
    is3D = played->is3D;
    streamEnded = false;
    lastSampleOffset = 0;
    resumeOffset = 0;
    alSourceRewind(source);
    alSourcei(source, AL_BUFFER, 0);
    if (!played->stream) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(played->buffer));
        applyLooping();
        return true;
    }
    alSourcei(source, AL_LOOPING, AL_FALSE);
    played->decoder->rewind();
    idleStreamBuffers.assign(played->streamBuffers, played->streamBuffers + Sound::streamBufferCount);
    refresh();
    return idleStreamBuffers.size() < Sound::streamBufferCount;
}

void Voice::start() {
    if (!paused) alSourcePlay(source);
}

void Voice::setPaused(bool pause) {
    if (pause == paused) return;
    paused = pause;
    if (pause) {
        // Paused by rewinding and keeping the place: the resume is then a fresh start there,
        // so volume and placement changed while paused hold from its first sample (an OpenAL
        // pause would resume gliding from the gain it had before).
        if (sourceState() != AL_PLAYING) return;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &resumeOffset);
        alSourceRewind(source);
        return;
    }
    if (sourceState() != AL_INITIAL) return;
    if (resumeOffset > 0) alSourcei(source, AL_SAMPLE_OFFSET, resumeOffset);
    resumeOffset = 0;
    alSourcePlay(source);
}

void Voice::applyGain(float groupGain) const { alSourcef(source, AL_GAIN, volume * groupGain); }

void Voice::applyPlacement(const Placement& placement) const {
    if (is3D) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        setVector(source, AL_POSITION, position, placement.rightHanded);
        setVector(source, AL_VELOCITY, velocity, placement.rightHanded);
        alSourcef(source, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(source, AL_MAX_DISTANCE, maxDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, placement.rolloffScale);
        alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
    } else {
        // 2D: at the listener, unattenuated, channels as they are in the file.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    }
}

void Voice::applyLooping() {
    // A stream loops by rewinding its file as it is read; a sample loops in OpenAL, its count
    // kept by refresh.
    bool loops = looping && loopCount != 0;
    bool sampleLoops = sound && !sound->stream && loops;
    alSourcei(source, AL_LOOPING, sampleLoops ? AL_TRUE : AL_FALSE);
    alGetSourcei(source, AL_SAMPLE_OFFSET, &lastSampleOffset);
    // A stream read to its end before it was told to loop goes on from its start.
    if (sound && sound->stream && loops) streamEnded = false;
}

void Voice::applyResampler(int resampler) const {
    if (resampler >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
}

int Voice::sourceState() const {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

bool Voice::finished() const {
    if (!inUse || sourceState() != AL_STOPPED) return false;
    return !sound->stream || streamEnded;
}

void Voice::refresh() {
    if (!sound) return;
    if (!sound->stream) {
        if (looping && loopCount > 0) {
            ALint offset = 0;
            alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
            if (offset < lastSampleOffset && --loopCount == 0) {
                alSourcei(source, AL_LOOPING, AL_FALSE);
            }
            lastSampleOffset = offset;
        }
        return;
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        idleStreamBuffers.push_back(buffer);
    }
    while (!idleStreamBuffers.empty() && !streamEnded) {
        ALuint buffer = idleStreamBuffers.back();
        if (!fillStreamBuffer(buffer)) break;
        alSourceQueueBuffers(source, 1, &buffer);
        idleStreamBuffers.pop_back();
    }
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (inUse && !paused && queued > 0 && sourceState() == AL_STOPPED) alSourcePlay(source);
}

bool Voice::fillStreamBuffer(unsigned buffer) {
    Decoder& decoder = *sound->decoder;
    const int channels = decoder.channels();
    pcm.resize(static_cast<size_t>(streamBufferFrames) * channels);
    int64_t filled = 0;
    bool readSinceRewind = true;
    while (filled < streamBufferFrames) {
        int64_t got = decoder.read(pcm.data() + filled * channels, streamBufferFrames - filled);
        if (got > 0) {
            filled += got;
            readSinceRewind = true;
            continue;
        }
        // End of the file: go round again while the channel loops, unless the file gave
        // nothing since the last rewind.
        if (looping && loopCount != 0 && readSinceRewind && decoder.rewind()) {
            if (loopCount > 0) --loopCount;
            readSinceRewind = false;
            continue;
        }
        streamEnded = true;
        break;
    }
    if (filled == 0) return false;
    alBufferData(buffer, formatFor(channels), pcm.data(),
                 static_cast<ALsizei>(filled * channels * sizeof(int16_t)), decoder.sampleRate());
    return true;
}

void Voice::clear() {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    if (sound && sound->stream && sound->streamVoice >= 0) sound->streamVoice = -1;
    idleStreamBuffers.clear();
    sound = nullptr;
    group = nullptr;
    inUse = false;
    paused = false;
    ++generation;
}

}  // namespace platform::sound
