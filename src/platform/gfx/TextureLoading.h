#pragma once
// Textures from image files (TGA, PNG, BMP, JPEG and DDS, told apart by their contents), with
// full mip chains; cube textures from DDS cube maps. A file that is missing, corrupt or cut
// short gives a failure code and no texture.
#include "platform/gfx/Device.h"

namespace platform::gfx {

constexpr unsigned UseDefault = 0xFFFFFFFFu;       // size or level count taken from the file
constexpr unsigned UseDefaultNonPow2 = 0xFFFFFFFEu;

struct ImageInfo {
    unsigned width = 0, height = 0, depth = 1, mipLevels = 1;
    int format = FormatUnknown;
    int resourceType = RtypeTexture;
};

Result createTextureFromFile(Device* device, const char* path, Texture** texture);
// Loads at the given size (UseDefault: the file's), with `mipLevels` levels (0 or UseDefault:
// a full chain), in the given pool. The format is always A8R8G8B8; filters and colour key are
// accepted and not used.
Result createTextureFromFileEx(Device* device, const char* path, unsigned width, unsigned height, unsigned mipLevels,
                               unsigned usage, int format, int pool, unsigned filter, unsigned mipFilter,
                               Color colorKey, ImageInfo* info, void* palette, Texture** texture);
Result createCubeTextureFromFile(Device* device, const char* path, CubeTexture** texture);
// A texture of a size, rounded to nothing: the same as Device::createTexture with a level count
// of 0 meaning a full chain.
Result createTexture(Device* device, unsigned width, unsigned height, unsigned mipLevels, unsigned usage, int format,
                     int pool, Texture** texture);

// Decodes an image file held in memory into ARGB pixels, rows top first; false when it is not
// an image this layer reads or its data is damaged.
bool decodeImage(const void* data, size_t size, unsigned& width, unsigned& height, std::vector<uint32_t>& pixels);

}  // namespace platform::gfx
