#pragma once
// Whether an image file's header promises no more pixels than its bytes can hold, checked before
// any decoder allocates room for them: a few bytes claiming 16384 x 16384 pixels are refused, not
// given a gigabyte. Each format is held to the densest coding it allows (uncompressed rows to
// their size, run-length packets to 128 pixels, deflate to 1032:1, a JPEG to one bit a block).
#include <cstddef>

namespace platform::gfx {

// `width` and `height` as the header gives them; formats told apart as the image decoder does
// (JPEG, PNG and BMP by their signatures, anything else read as TGA).
bool imageFitsItsFile(const unsigned char* bytes, size_t size, unsigned width, unsigned height);

}  // namespace platform::gfx
