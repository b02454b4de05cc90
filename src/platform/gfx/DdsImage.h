#pragma once
// DDS images: reading (DXT1/3/5 and uncompressed RGB, luminance and alpha formats, mip chains and
// cube maps) into 32-bit ARGB pixels, and writing uncompressed A8R8G8B8 files for the data tools.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx {

struct DdsImage {
    unsigned width = 0;
    unsigned height = 0;
    unsigned levels = 0;  // mip levels per face
    unsigned faces = 0;   // 1, or 6 for a cube map (+X, -X, +Y, -Y, +Z, -Z)
    bool cube = false;
    // One ARGB array per face and level, face-major: pixels[face * levels + level], rows top first.
    std::vector<std::vector<uint32_t>> pixels;

    unsigned levelWidth(unsigned level) const { return width >> level ? width >> level : 1; }
    unsigned levelHeight(unsigned level) const { return height >> level ? height >> level : 1; }
};

// Decodes a DDS file held in memory. Returns false (with a reason) for anything it cannot read,
// including truncated data; never reads past `size`.
bool decodeDds(const void* data, size_t size, DdsImage& image, std::string* error = nullptr);

// Decodes one 4 x 4 block of the given DXT kind (1, 3 or 5) into 16 ARGB pixels, row by row.
void decodeDxtBlock(int kind, const unsigned char* block, uint32_t out[16]);

// Encodes an image as an uncompressed A8R8G8B8 DDS (with its mip levels and cube faces).
std::vector<unsigned char> encodeDds(const DdsImage& image);

}  // namespace platform::gfx
