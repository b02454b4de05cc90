// Feeds arbitrary bytes to the DDS reader: it must reject them with a reason or accept them
// without reading past the data, and an accepted image must have every level of every face at
// its size. The bytes it decodes come from the input, so no input makes it allocate more than a
// small multiple of its own size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gfx/DdsImage.h"

namespace gfx = platform::gfx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::DdsImage image;
    std::string error;
    if (!gfx::decodeDds(data, size, image, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (image.faces != (image.cube ? 6u : 1u) || image.levels == 0) std::abort();
    if (image.pixels.size() != size_t(image.faces) * image.levels) std::abort();
    uint64_t texels = 0;
    for (unsigned face = 0; face < image.faces; ++face)
        for (unsigned level = 0; level < image.levels; ++level) {
            size_t expected = size_t(image.levelWidth(level)) * image.levelHeight(level);
            if (image.pixels[size_t(face) * image.levels + level].size() != expected) std::abort();
            texels += expected;
        }
    // Sixteen texels for the smallest block (8 bytes) of compressed data: at most two a byte.
    if (texels > 2 * uint64_t(size) + 64) std::abort();
    return 0;
}
