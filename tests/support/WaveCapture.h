#pragma once
// Captures what OpenAL Soft really mixes: points its wave-file writer at a file in `folder`
// for this test process (each test is its own process), then reads the file back once the
// sound device is closed. Must be made before the sound system opens its device.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class WaveCapture {
public:
    explicit WaveCapture(const std::filesystem::path& folder);

    // Seconds since startClock (or since the capture was set up): the position in the file
    // when the clock is started right after the device opens.
    double now() const;
    void startClock();

    // Reads the written file; false when it is missing or not a wave file OpenAL writes.
    bool read();

    int sampleRate = 0;
    int channels = 0;
    std::vector<float> left;
    std::vector<float> right;

    // Root-mean-square level of one channel (0 left, 1 right) between two times in seconds;
    // the end is clamped to what was captured.
    float level(int channel, double from, double to) const;
    double seconds() const;

private:
    std::filesystem::path file;
    std::chrono::steady_clock::time_point start;
};
