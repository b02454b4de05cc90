#pragma once
// Inside the sound library; the game includes System.h, Sound.h, Channel.h and ChannelGroup.h.
// Reads a sound file (WAV, Ogg Vorbis, MP3, anything libsndfile knows) as interleaved 16-bit
// frames, from the start or onward from where the last read stopped.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/Result.h"

struct sf_private_tag;

namespace platform::sound {

class Decoder {
public:
    // Opens and checks a file: missing (ErrFileNotFound), not sound (ErrFormat), damaged,
    // cut inside its header or without sound data (ErrFileBad), more than two channels
    // (ErrFormat). A file cut inside its sound data plays the part that is there.
    static Result open(const std::string& path, std::unique_ptr<Decoder>* decoder);
    ~Decoder();

    int channels() const { return channelCount; }
    int sampleRate() const { return rate; }

    // Reads up to `frames` frames; fewer at the end of the file, 0 after it.
    int64_t read(int16_t* out, int64_t frames);
    bool rewind();

private:
    Decoder() = default;
    sf_private_tag* file = nullptr;
    int channelCount = 0;
    int rate = 0;
};

}  // namespace platform::sound
