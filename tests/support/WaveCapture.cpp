/*
 * Has OpenAL Soft write its mix to a file by way of a configuration file and two environment
 * variables, then parses that file into left and right samples. The parser walks the RIFF chunks,
 * takes the sample layout from the fmt chunk and stops after the first data chunk.
 */
#include "support/WaveCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 would not fit
// an int.
uint32_t get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

WaveCapture::WaveCapture(const std::filesystem::path& folder) : file(folder / "mixed.wav") {
    std::filesystem::path config = folder / "alsoft.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // variable names it.
    std::ofstream(config) << "[general]\n"
                             "channels = stereo\n"
                             "sample-type = float32\n"
                             "stereo-mode = speakers\n"
                             "hrtf = false\n"
                             "output-limiter = false\n"
                             "[wave]\n"
                             "file = " << file.string() << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

bool WaveCapture::read() {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    // The first chunk follows the 12 bytes of RIFF, size and WAVE.
    size_t at = 12;
    int bits = 0;
    bool isFloat = false;
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        uint32_t size = get32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint16_t tag = get16(chunk + 8);
            channels = get16(chunk + 10);
            sampleRate = static_cast<int>(get32(chunk + 12));
            bits = get16(chunk + 22);
            // Extensible format: the sub-format's first two bytes give the real tag.
            if (tag == 0xFFFE && size >= 40) tag = get16(chunk + 32);
            // Tag 3 is IEEE float.
            isFloat = tag == 3;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The samples can't be laid out without the fmt chunk's values, so a data chunk that
            // comes before it fails here.
            if (channels < 1 || (bits != 32 && bits != 16)) return false;
            // A size that runs past the file is cut to the bytes really there.
            size_t end = std::min(bytes.size(), at + 8 + static_cast<size_t>(size));
            if (size == 0) end = bytes.size();  // header sizes not filled in yet
            const size_t frameBytes = static_cast<size_t>(channels) * bits / 8;
            // Steps by whole frames, 8 bytes for stereo floats, and drops an incomplete one at the
            // end.
            for (size_t p = at + 8; p + frameBytes <= end; p += frameBytes) {
                float values[2] = {0.0f, 0.0f};
                for (int c = 0; c < std::min(channels, 2); ++c) {
                    const unsigned char* s = bytes.data() + p + c * bits / 8;
                    if (bits == 32 && isFloat) {
                        uint32_t raw = get32(s);
                        std::memcpy(&values[c], &raw, 4);
                    } else if (bits == 16) {
                        // Maps -32768 to -1 and 16384 to 0.5.
                        values[c] = static_cast<int16_t>(get16(s)) / 32768.0f;
                    }
                }
                left.push_back(values[0]);
                // Mono is copied to both sides; channels after the second are not kept.
                right.push_back(channels > 1 ? values[1] : values[0]);
            }
            return true;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return false;
}

