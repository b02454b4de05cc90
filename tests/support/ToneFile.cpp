/*
 * Builds sine samples in memory and writes them out as a WAV file, header first and then the
 * clamped 16-bit samples. The header is computed from the sample count, so the file is written in
 * one pass with no seeking back.
 */
#include "support/ToneFile.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace {

void put16(std::ofstream& out, uint16_t v) {
    char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

// The low half goes first, as RIFF numbers are little-endian: 0x00010002 becomes the bytes 02 00
// 01 00.
void put32(std::ofstream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::vector<float> toneSamples(float seconds, float frequency, float amplitude, int channels,
                               int sampleRate) {
    // A fraction of a frame is dropped.
    const int frames = static_cast<int>(seconds * sampleRate);
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        float value = amplitude * std::sin(2.0f * 3.14159265f * frequency * i / sampleRate);
        for (int c = 0; c < channels; ++c) samples.push_back(value);
    }
    return samples;
}

void writeWav(const std::string& path, const std::vector<float>& samples, int channels,
              int sampleRate) {
    // Counts the samples of all channels at two bytes each: one second of mono at 44100 Hz is
    // 88200 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36.
    put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (float s : samples) {
        // Beyond this range the cast to int16_t would wrap round; 1 becomes 32767 and -1 becomes
        // -32767.
        float clamped = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0f))));
    }
}

void writeToneWav(const std::string& path, float seconds, float frequency, float amplitude,
                  int channels, int sampleRate) {
    writeWav(path, toneSamples(seconds, frequency, amplitude, channels, sampleRate), channels,
             sampleRate);
}
