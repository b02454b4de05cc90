#pragma once
// Sine tones for sound tests: as samples, and as 16-bit PCM WAV files written byte by byte.
// The usual tone repeats every 20 samples at 44100 Hz, so even short spans of it measure its
// level evenly.
#include <string>
#include <vector>

constexpr float testTone = 2205.0f;

// Interleaved samples of a sine of `frequency` Hz at `amplitude`, the same in every channel.
std::vector<float> toneSamples(float seconds, float frequency, float amplitude = 0.5f,
                               int channels = 1, int sampleRate = 44100);

// Writes samples (-1..1, interleaved) as a RIFF WAVE file of 16-bit PCM.
void writeWav(const std::string& path, const std::vector<float>& samples, int channels = 1,
              int sampleRate = 44100);

// A tone as a WAV file in one call.
void writeToneWav(const std::string& path, float seconds, float frequency = testTone,
                  float amplitude = 0.5f, int channels = 1, int sampleRate = 44100);
