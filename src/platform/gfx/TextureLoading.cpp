/*
 * Image files become A8R8G8B8 textures by one path: the bytes are read whole, decoded to a vector
 * of ARGB texels, resampled if another size is asked for, then copied level by level while the
 * vector is halved for the next level. Cube maps take a parallel path that accepts DDS files alone
 * and uses the mip levels stored in them before making smaller ones. The texture must exist before
 * the fill loops run, because they ask it how many levels it has. No state is kept between calls.
 */
#include "platform/gfx/TextureLoading.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/DdsImage.h"
#include "platform/gfx/ImageFileLimits.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_GIF
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace platform::gfx {
namespace {

// Largest side accepted, both for the size an stb-decoded header claims and for the size a texture
// is created at. A square image at the limit takes 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr unsigned maxImageSize = 16384;

// False means the file could not be opened. An empty file still gives true with no bytes, so
// createTextureFromFileEx reports it as ErrorInvalidData from the decoder, not as ErrorNotFound.
bool readFile(const char* path, std::vector<unsigned char>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The next smaller level: each texel the average of (up to) four.
std::vector<uint32_t> halve(const std::vector<uint32_t>& pixels, unsigned w, unsigned h, unsigned& nw, unsigned& nh) {
    // Odd sizes round down and a side of 1 stays 1, so 5x3 becomes 2x1 and the fifth column and
    // third row add nothing to the result.
    nw = w > 1 ? w / 2 : 1;
    nh = h > 1 ? h / 2 : 1;
    std::vector<uint32_t> out(size_t(nw) * nh);
    for (unsigned y = 0; y < nh; ++y)
        for (unsigned x = 0; x < nw; ++x) {
            // The second texel falls back to the first where a side has just one, so a 1-wide
            // image averages the same column twice instead of reading past the row.
            unsigned x0 = x * 2 < w ? x * 2 : w - 1, x1 = x * 2 + 1 < w ? x * 2 + 1 : x0;
            unsigned y0 = y * 2 < h ? y * 2 : h - 1, y1 = y * 2 + 1 < h ? y * 2 + 1 : y0;
            uint32_t p[4] = {pixels[size_t(y0) * w + x0], pixels[size_t(y0) * w + x1], pixels[size_t(y1) * w + x0],
                             pixels[size_t(y1) * w + x1]};
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2 makes the division by 4 round to nearest: 10, 11, 11, 10 add up to
                // 42, and 44 / 4 gives 11 where 42 / 4 would give 10.
                uint32_t sum = 2;
                for (uint32_t q : p) sum += (q >> shift) & 0xFF;
                result |= (sum / 4) << shift;
            }
            out[size_t(y) * nw + x] = result;
        }
    return out;
}

// Bilinear resampling to another size.
std::vector<uint32_t> resample(const std::vector<uint32_t>& pixels, unsigned w, unsigned h, unsigned nw, unsigned nh) {
    if (w == nw && h == nh) return pixels;
    std::vector<uint32_t> out(size_t(nw) * nh);
    for (unsigned y = 0; y < nh; ++y)
        for (unsigned x = 0; x < nw; ++x) {
            // Texel centres are mapped, not corners. Going from 4 wide to 2, x = 0 lands at 0.5,
            // midway between texels 0 and 1; going from 2 to 4 it lands at -0.25, which the clamp
            // below brings to 0 before the cast to unsigned.
            float sx = (x + 0.5f) * w / nw - 0.5f, sy = (y + 0.5f) * h / nh - 0.5f;
            if (sx < 0) sx = 0;
            if (sy < 0) sy = 0;
            unsigned x0 = unsigned(sx), y0 = unsigned(sy);
            // At the right and bottom edges the neighbour is the texel itself, so the weights fx
            // and fy blend equal values there.
            unsigned x1 = x0 + 1 < w ? x0 + 1 : x0, y1 = y0 + 1 < h ? y0 + 1 : y0;
            float fx = sx - x0, fy = sy - y0;
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [&](unsigned px, unsigned py) { return float((pixels[size_t(py) * w + px] >> shift) & 0xFF); };
                float v = (c(x0, y0) * (1 - fx) + c(x1, y0) * fx) * (1 - fy) + (c(x0, y1) * (1 - fx) + c(x1, y1) * fx) * fy;
                result |= uint32_t(v + 0.5f) << shift;
            }
            out[size_t(y) * nw + x] = result;
        }
    return out;
}

// The vector's length alone decides how much is copied, so pixels must already have the dimensions
// of this level.
void fillLevel(Texture* texture, unsigned level, const std::vector<uint32_t>& pixels) {
    LockedRect locked;
    if (failed(texture->lockRect(level, &locked, nullptr, 0))) return;
    std::memcpy(locked.bits, pixels.data(), pixels.size() * 4);
    texture->unlockRect(level);
}

}  // namespace

bool decodeImage(const void* data, size_t size, unsigned& width, unsigned& height, std::vector<uint32_t>& pixels) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // DDS is recognised by its first four bytes and goes to its own decoder; everything else is
    // left to stb_image. The size test comes first, so shorter input, null with size 0 included,
    // is not read.
    if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) {
        DdsImage image;
        // A cube map is refused here because the caller gets a single image;
        // createCubeTextureFromFile takes those.
        if (!decodeDds(data, size, image) || image.cube) return false;
        width = image.width;
        height = image.height;
        pixels = image.pixels[0];
        return true;
    }
    // stb_image takes the length as an int, so a larger size would turn negative in the casts
    // below.
    if (size == 0 || size > 0x7FFFFFFF) return false;
    int w = 0, h = 0, channels = 0;
    // This reads the header without decoding, so that the size checks below run before memory for
    // the pixels is allocated.
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0 || unsigned(w) > maxImageSize || unsigned(h) > maxImageSize) return false;
    if (!imageFitsItsFile(bytes, size, unsigned(w), unsigned(h))) return false;
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count and is not used.
    unsigned char* rgba = stbi_load_from_memory(bytes, int(size), &w, &h, &channels, 4);
    if (!rgba) return false;
    width = unsigned(w);
    height = unsigned(h);
    pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        // stb gives bytes in R, G, B, A order. Red 0x11, green 0x22, blue 0x33 with alpha 0xFF
        // pack into 0xFF112233.
        pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

Result createTextureFromFile(Device* device, const char* path, Texture** texture) {
    return createTextureFromFileEx(device, path, UseDefault, UseDefault, UseDefault, 0, FormatUnknown, PoolManaged,
                                   UseDefault, UseDefault, 0, nullptr, nullptr, texture);
}

Result createTextureFromFileEx(Device* device, const char* path, unsigned width, unsigned height, unsigned mipLevels,
                               unsigned usage, int, int pool, unsigned, unsigned, Color, ImageInfo* info, void*,
                               Texture** texture) {
    // The arguments are checked before the output is cleared; from then on a failure leaves the
    // caller with a null texture unless the device wrote one.
    if (!device || !path || !texture) return ErrorInvalidCall;
    *texture = nullptr;
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return ErrorNotFound;
    unsigned w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!decodeImage(bytes.data(), bytes.size(), w, h, pixels)) return ErrorInvalidData;
    // The file's own size is reported, not the one asked for, and it is filled in even if creating
    // the texture fails later.
    if (info) *info = ImageInfo{w, h, 1, 1, FormatA8R8G8B8, RtypeTexture};
    unsigned targetW = (width == UseDefault || width == UseDefaultNonPow2 || width == 0) ? w : width;
    unsigned targetH = (height == UseDefault || height == UseDefaultNonPow2 || height == 0) ? h : height;
    if (targetW > maxImageSize || targetH > maxImageSize) return ErrorInvalidCall;
    pixels = resample(pixels, w, h, targetW, targetH);
    unsigned levels = (mipLevels == UseDefault) ? 0 : mipLevels;
    // The render target bit is masked out of the usage, while the other bits pass through
    // unchanged.
    Result result = device->createTexture(targetW, targetH, levels, usage & ~unsigned(UsageRenderTarget), FormatA8R8G8B8,
                                          pool, texture, nullptr);
    if (failed(result)) return result;
    unsigned lw = targetW, lh = targetH;
    // The count comes from the texture because a request for 0 levels leaves the length of the
    // chain to the device. An 8x2 image goes through 8x2, 4x1, 2x1 and 1x1.
    for (unsigned level = 0; level < (*texture)->getLevelCount(); ++level) {
        fillLevel(*texture, level, pixels);
        // halve takes the old size by value and writes the new one by reference, so the same
        // variables can serve as both.
        pixels = halve(pixels, lw, lh, lw, lh);
    }
    return Ok;
}

Result createCubeTextureFromFile(Device* device, const char* path, CubeTexture** texture) {
    if (!device || !path || !texture) return ErrorInvalidCall;
    *texture = nullptr;
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return ErrorNotFound;
    DdsImage image;
    if (!decodeDds(bytes.data(), bytes.size(), image) || !image.cube) return ErrorInvalidData;
    Result result = device->createCubeTexture(image.width, 0, 0, FormatA8R8G8B8, PoolManaged, texture, nullptr);
    if (failed(result)) return result;
    for (int face = 0; face < 6; ++face) {
        // Images lie face by face, each face with its levels together: with 3 levels, level 1 of
        // face 2 is image 2 * 3 + 1 = 7.
        std::vector<uint32_t> pixels = image.pixels[size_t(face) * image.levels];
        unsigned size = image.width;
        for (unsigned level = 0; level < (*texture)->getLevelCount(); ++level) {
            // A level stored in the file replaces the halved one. Past the last stored level,
            // pixels keeps what halve made from the level before.
            if (level > 0 && level < image.levels) pixels = image.pixels[size_t(face) * image.levels + level];
            LockedRect locked;
            if (succeeded((*texture)->lockRect(face, level, &locked, nullptr, 0))) {
                std::memcpy(locked.bits, pixels.data(), pixels.size() * 4);
                (*texture)->unlockRect(face, level);
            }
            unsigned nextWidth = size, nextHeight = size;
            // Cube faces are square, so one size stands for both sides and the height that comes
            // back is dropped.
            pixels = halve(pixels, size, size, nextWidth, nextHeight);
            size = nextWidth;
        }
    }
    return Ok;
}

Result createTexture(Device* device, unsigned width, unsigned height, unsigned mipLevels, unsigned usage, int format,
                     int pool, Texture** texture) {
    if (!device) return ErrorInvalidCall;
    // UseDefault has to become 0 here, since the device would otherwise receive 0xFFFFFFFF as a
    // level count.
    return device->createTexture(width, height, mipLevels == UseDefault ? 0 : mipLevels, usage,
                                 format == FormatUnknown ? FormatA8R8G8B8 : format, pool, texture, nullptr);
}

}  // namespace platform::gfx
