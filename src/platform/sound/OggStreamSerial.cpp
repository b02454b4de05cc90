/*
 * Rewrites the stream serial in an Ogg file held whole in memory. The loop walks from page to page
 * by the sizes in their headers, patching the serial and then the checksum that depends on it. The
 * file is opened for writing only after the last page has passed its checks, so a malformed page
 * leaves the disk untouched.
 */
#include "platform/sound/OggStreamSerial.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform::sound {
namespace {

// The page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting from 0.
uint32_t pageChecksum(const unsigned char* bytes, std::size_t length) {
    // Entry i is byte i after eight steps. For 1, seven shifts bring the bit to the top and the
    // eighth replaces it with the polynomial, 0x04C11DB7.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entries[i] = r;
        }
        return entries;
    }();
    uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

void putLittleEndian(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

bool setOggStreamSerial(const std::string& path, uint32_t serial) {
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A page: "OggS", version, flags, granule position (8), serial (4) at 14, sequence (4),
    // checksum (4) at 22, segment count at 26, the segment sizes, then the segments.
    constexpr std::size_t header = 27;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < header || std::memcmp(&bytes[at], "OggS", 4) != 0) return false;
        std::size_t segments = bytes[at + 26];
        if (bytes.size() - at < header + segments) return false;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += bytes[at + header + i];
        // With two segments of 255 and 10 bytes, the page takes 27 + 2 + 265 = 294 bytes.
        std::size_t page = header + segments + body;
        if (bytes.size() - at < page) return false;
        putLittleEndian(&bytes[at + 14], serial);
        // The checksum is defined over the page with its own field at zero, so the field is
        // cleared before summing, and the serial must already be in place.
        putLittleEndian(&bytes[at + 22], 0);
        putLittleEndian(&bytes[at + 22], pageChecksum(&bytes[at], page));
        at += page;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace platform::sound
