#pragma once
// Writes sound files from samples, for the data tools that make the game's sounds (and for
// tests that need files in each format the system reads).
#include <string>
#include <vector>

namespace platform::sound {

enum class SoundFileFormat { Wav16, OggVorbis, Mp3 };

// `samples` are interleaved floats in -1..1, `channels` per frame. The same samples give the
// same file. False when the file cannot be written.
bool writeSoundFile(const std::string& path, SoundFileFormat format, int sampleRate,
                    int channels, const std::vector<float>& samples);

}  // namespace platform::sound
