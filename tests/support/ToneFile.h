#pragma once
// Sine tones for sound tests: as samples, and as 16-bit PCM WAV files written byte by byte.
#include <string>
#include <vector>

// Interleaved samples of a sine of `frequency` Hz at `amplitude`, the same in every channel.
std::vector<float> toneSamples(float seconds, float frequency, float amplitude = 0.5f,
                               int channels = 1, int sampleRate = 44100);

// Writes samples (-1..1, interleaved) as a RIFF WAVE file of 16-bit PCM.
void writeWav(const std::string& path, const std::vector<float>& samples, int channels = 1,
              int sampleRate = 44100);

// A tone as a WAV file in one call.
void writeToneWav(const std::string& path, float seconds, float frequency = 440.0f,
                  float amplitude = 0.5f, int channels = 1, int sampleRate = 44100);
