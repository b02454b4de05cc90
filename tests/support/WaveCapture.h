#pragma once
// Captures what OpenAL Soft really plays on a device: points its wave-file writer at a file in
// `folder` for this test process (each test is its own process), then reads the file back once
// the sound device is closed. Must be made before the sound system opens its device. The
// writer mixes in real time on its own thread, so a busy machine shifts when things are heard;
// tests compare levels over spans where nothing changes.
#include <filesystem>
#include <string>

#include "support/MixedSound.h"

class WaveCapture : public MixedSound {
public:
    explicit WaveCapture(const std::filesystem::path& folder);

    // Reads the written file; false when it is missing or not a wave file OpenAL writes.
    bool read();

    int channels = 0;

private:
    std::filesystem::path file;
};
