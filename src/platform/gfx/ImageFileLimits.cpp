#include "platform/gfx/ImageFileLimits.h"

#include <cstdint>
#include <cstring>

namespace platform::gfx {
namespace {

uint32_t little16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t little32(const unsigned char* p) { return little16(p) | little16(p + 2) << 16; }

// Rows of `bits` a pixel, as uncompressed data holds them.
uint64_t rowBytes(uint64_t width, uint64_t bits) { return (width * bits + 7) / 8; }

bool pngFits(const unsigned char* bytes, size_t size, uint64_t width, uint64_t height) {
    // The header chunk follows the signature: length, "IHDR", width, height, depth, colour type.
    if (size < 33 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    uint64_t depth = bytes[24];
    int channels;
    switch (bytes[25]) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return false;
    }
    // Every row starts with its filter byte; deflate packs at most 1032 bytes into one.
    uint64_t raw = height * (1 + rowBytes(width, depth * uint64_t(channels)));
    return raw <= 1032ull * size;
}

bool bmpFits(const unsigned char* bytes, size_t size, uint64_t width, uint64_t height) {
    if (size < 30) return false;
    uint64_t offset = little32(bytes + 10);
    uint32_t headerSize = little32(bytes + 14);
    uint64_t bits = headerSize == 12 ? little16(bytes + 24) : little16(bytes + 28);
    if (bits == 0) return false;
    // Rows are padded to four bytes; the last row may come without its padding.
    uint64_t padded = (width * bits + 31) / 32 * 4;
    uint64_t needed = offset + padded * (height - 1) + rowBytes(width, bits);
    return needed <= size;
}

bool tgaFits(const unsigned char* bytes, size_t size, uint64_t width, uint64_t height) {
    if (size < 18) return false;
    uint64_t idLength = bytes[0];
    uint64_t paletteBytes = bytes[1] == 1 ? uint64_t(little16(bytes + 5)) * ((bytes[7] + 7) / 8) : 0;
    uint64_t pixelBytes = (uint64_t(bytes[16]) + 7) / 8;
    uint64_t header = 18 + idLength + paletteBytes;
    if (header > size || pixelBytes == 0) return false;
    uint64_t data = size - header;
    uint64_t pixels = width * height;
    if (bytes[2] >= 8) {
        // Run-length packets: a count byte and at least one pixel for at most 128 pixels.
        uint64_t packets = (pixels + 127) / 128;
        return packets * (1 + pixelBytes) <= data;
    }
    return pixels * pixelBytes <= data;
}

bool jpegFits(size_t size, uint64_t width, uint64_t height) {
    // Each coded 8 x 8 block takes at least a bit; the most subsampled component has a block
    // for every 32 x 32 pixels.
    uint64_t blocks = ((width + 31) / 32) * ((height + 31) / 32);
    return blocks <= 8ull * size;
}

}  // namespace

bool imageFitsItsFile(const unsigned char* bytes, size_t size, unsigned width, unsigned height) {
    if (!bytes || width == 0 || height == 0) return false;
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return jpegFits(size, width, height);
    if (size >= 8 && std::memcmp(bytes, pngSignature, 8) == 0) return pngFits(bytes, size, width, height);
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return bmpFits(bytes, size, width, height);
    return tgaFits(bytes, size, width, height);
}

}  // namespace platform::gfx
