#pragma once
// A sound loaded from a file: either decoded whole once (samples) or decoded a little ahead
// of playback (streams). Sounds belong to the system and live until it is released.
#include <memory>
#include <string>

#include "platform/sound/Result.h"
#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class Decoder;
class System;
class Voice;

class Sound {
public:
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound();

    // Changes the mode that channels started from now on take (loop and 3D flags).
    Result setMode(Mode mode);

private:
    friend class System;
    friend class Voice;
    Sound() = default;

    std::string file;
    bool stream = false;
    bool looping = false;
    bool is3D = false;
    int channels = 0;
    int sampleRate = 0;

    // Samples: one buffer of the whole file.
    unsigned buffer = 0;

    // Streams: the open file and the buffers that take turns on its channel. A stream plays
    // on one channel at a time; streamVoice is that channel's index, -1 when idle.
    std::unique_ptr<Decoder> decoder;
    static constexpr int streamBufferCount = 4;
    unsigned streamBuffers[streamBufferCount] = {};
    int streamVoice = -1;
};

}  // namespace platform::sound
