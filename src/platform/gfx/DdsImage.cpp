/*
 * Turns DDS files into 32-bit ARGB pixels and writes such pixels back uncompressed. decodeDds
 * checks the header, works out the kind of data, the levels and the faces, makes sure the file is
 * long enough, and only then fills the image level by level. Compressed levels go through
 * decodeDxtBlock, which uses one colour step for all kinds; uncompressed pixels are split by the
 * channel masks from the header. encodeDds writes masks and an order of levels that decodeDds
 * reads back to the same pixels.
 */
#include "platform/gfx/DdsImage.h"

#include <cstring>

namespace platform::gfx {
namespace {

// Puts the first letter in the lowest byte, the order in which word reads a file, so the two
// values compare directly.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

constexpr uint32_t HeaderSize = 124;
constexpr uint32_t FlagCaps = 0x1, FlagHeight = 0x2, FlagWidth = 0x4, FlagPixelFormat = 0x1000,
                   FlagMipCount = 0x20000, FlagPitch = 0x8;
constexpr uint32_t PfAlphaPixels = 0x1, PfAlpha = 0x2, PfFourCC = 0x4, PfRgb = 0x40,
                   PfLuminance = 0x20000;
constexpr uint32_t Caps2Cube = 0x200, Caps2AllFaces = 0xFC00;
constexpr uint32_t CapsTexture = 0x1000, CapsComplex = 0x8, CapsMipmap = 0x400000;

uint32_t word(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putWord(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Widens each channel by repeating its top bits below it, so that both ends of the range are
// reached: 31 becomes 248 | 7 = 255 and 0 stays 0.
uint32_t expand565(uint16_t c) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Weighted average of the three colour channels, rounded down, with alpha forced to opaque. The
// weights must add up to the divisor: 255 and 0 with weights 2 and 1 over 3 give 510 / 3 = 170.
uint32_t mix(uint32_t a, uint32_t b, int wa, int wb, int divisor) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / divisor) << shift;
    }
    return out | 0xFF000000u;
}

void decodeColourBlock(const unsigned char* block, bool allowTransparent, uint32_t out[16]) {
    uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
    uint32_t colours[4];
    colours[0] = expand565(c0);
    colours[1] = expand565(c1);
    // In DXT1 the order of the two endpoints picks the palette: c0 > c1 gives two blends at
    // thirds, otherwise there is one midpoint and a fully transparent black. The other kinds carry
    // their own alpha, so they use the thirds whatever the order.
    if (c0 > c1 || !allowTransparent) {
        colours[2] = mix(colours[0], colours[1], 2, 1, 3);
        colours[3] = mix(colours[0], colours[1], 1, 2, 3);
    } else {
        colours[2] = mix(colours[0], colours[1], 1, 1, 2);
        colours[3] = 0;
    }
    uint32_t bits = word(block + 4);
    for (int i = 0; i < 16; ++i) out[i] = colours[(bits >> (2 * i)) & 3];
}

// Bit position of the lowest set bit and the width of a channel mask.
void maskShape(uint32_t mask, int& shift, int& bits) {
    shift = 0;
    bits = 0;
    // An empty mask has no set bit, and the first loop below would never end on it. For 0x07E0 the
    // loops give shift 5 and bits 6.
    if (!mask) return;
    while (!(mask & 1)) { mask >>= 1; ++shift; }
    while (mask & 1) { mask >>= 1; ++bits; }
}

// Scales a masked channel to 0..255, rounding to nearest; missing is the answer for an empty mask.
// A 5-bit value of 16 gives (16 * 255 + 15) / 31 = 132.
uint32_t channel(uint32_t pixel, uint32_t mask, uint32_t missing) {
    if (!mask) return missing;
    int shift, bits;
    maskShape(mask, shift, bits);
    uint32_t value = (pixel & mask) >> shift;
    uint32_t max = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return max ? (value * 255 + max / 2) / max : missing;
}

bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

}  // namespace

void decodeDxtBlock(int kind, const unsigned char* block, uint32_t out[16]) {
    if (kind == 1) {
        decodeColourBlock(block, true, out);
        return;
    }
    // Kinds 3 and 5 take 16 bytes: eight of alpha, then a colour block laid out as in DXT1.
    decodeColourBlock(block + 8, false, out);
    uint32_t alpha[16];
    if (kind == 3) {
        for (int i = 0; i < 16; ++i) {
            uint32_t nibble = (block[i / 2] >> (4 * (i & 1))) & 0xF;
            alpha[i] = nibble * 17;
        }
    } else {
        uint32_t a0 = block[0], a1 = block[1];
        uint32_t table[8] = {a0, a1};
        // With a0 > a1 the table holds six steps between the ends: for 255 and 0, entry 2 is 6 *
        // 255 / 7 = 218 and entry 7 is 36. Otherwise there are four steps, and the last two
        // entries are plain 0 and 255.
        if (a0 > a1) {
            for (int k = 2; k < 8; ++k) table[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
        } else {
            for (int k = 2; k < 6; ++k) table[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
            table[6] = 0;
            table[7] = 255;
        }
        // Sixteen 3-bit indices fill the six bytes exactly. They are gathered into one 48-bit
        // number because an index may straddle two bytes.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) alpha[i] = table[(bits >> (3 * i)) & 7];
    }
    for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | alpha[i] << 24;
}

bool decodeDds(const void* data, size_t size, DdsImage& image, std::string* error) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The size is tested before the magic is read; past this check every fixed header field lies
    // inside the data.
    if (size < 4 + HeaderSize || word(bytes) != fourCC('D', 'D', 'S', ' '))
        return fail(error, "not a DDS file");
    const unsigned char* header = bytes + 4;
    if (word(header) != HeaderSize) return fail(error, "bad DDS header size");
    uint32_t height = word(header + 8), width = word(header + 12);
    uint32_t mipCount = word(header + 24);
    const unsigned char* pf = header + 72;
    uint32_t pfFlags = word(pf + 4), pfFourCC = word(pf + 8), bitCount = word(pf + 12);
    uint32_t rMask = word(pf + 16), gMask = word(pf + 20), bMask = word(pf + 24),
             aMask = word(pf + 28);
    uint32_t caps2 = word(header + 108);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return fail(error, "bad DDS size");

    int dxt = 0;
    if (pfFlags & PfFourCC) {
        // DXT2 and DXT4 differ from DXT3 and DXT5 only in having colours premultiplied by alpha;
        // those colours are passed on as stored.
        if (pfFourCC == fourCC('D', 'X', 'T', '1')) dxt = 1;
        else if (pfFourCC == fourCC('D', 'X', 'T', '2') || pfFourCC == fourCC('D', 'X', 'T', '3')) dxt = 3;
        else if (pfFourCC == fourCC('D', 'X', 'T', '4') || pfFourCC == fourCC('D', 'X', 'T', '5')) dxt = 5;
        else return fail(error, "unsupported DDS compression");
    } else if (pfFlags & (PfRgb | PfLuminance | PfAlpha)) {
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return fail(error, "unsupported DDS bit count");
    } else {
        return fail(error, "unsupported DDS pixel format");
    }

    unsigned levels = 1;
    if (mipCount > 1) {
        unsigned maxLevels = 1;
        // Halves the longer side down to 1: 256 x 64 has 9 possible levels, and a larger count in
        // the header is cut to that.
        for (uint32_t s = width > height ? width : height; s > 1; s >>= 1) ++maxLevels;
        levels = mipCount < maxLevels ? mipCount : maxLevels;
    }
    bool cube = (caps2 & Caps2Cube) != 0;
    if (cube && (caps2 & Caps2AllFaces) != Caps2AllFaces) return fail(error, "partial cube maps are not supported");
    if (cube && width != height) return fail(error, "cube map faces are not square");
    unsigned faces = cube ? 6 : 1;

    // Every level of every face must be in the file before room is made for any of them.
    size_t blockBytes = dxt == 1 ? 8 : 16;
    uint64_t dataBytes = 0;
    for (unsigned level = 0; level < levels; ++level) {
        uint64_t w = width >> level ? width >> level : 1, h = height >> level ? height >> level : 1;
        // Blocks cover 4 x 4 pixels and partial ones are stored whole: a 5 x 5 DXT1 level takes 2
        // * 2 * 8 = 32 bytes.
        dataBytes += dxt ? ((w + 3) / 4) * ((h + 3) / 4) * blockBytes : w * h * (bitCount / 8);
    }
    if (dataBytes * faces > size - (4 + HeaderSize)) return fail(error, "truncated DDS data");

    // Up to here the caller's image is untouched, so a file refused by the checks above leaves it
    // as it was.
    image = DdsImage{};
    image.width = width;
    image.height = height;
    image.levels = levels;
    image.faces = faces;
    image.cube = cube;
    image.pixels.resize(size_t(faces) * levels);

    size_t offset = 4 + HeaderSize;
    for (unsigned face = 0; face < faces; ++face) {
        for (unsigned level = 0; level < levels; ++level) {
            unsigned w = image.levelWidth(level), h = image.levelHeight(level);
            std::vector<uint32_t>& out = image.pixels[size_t(face) * levels + level];
            out.assign(size_t(w) * h, 0);
            if (dxt) {
                unsigned bw = (w + 3) / 4, bh = (h + 3) / 4;
                size_t blockSize = dxt == 1 ? 8 : 16;
                size_t needed = size_t(bw) * bh * blockSize;
                if (size - offset < needed) return fail(error, "truncated DDS data");
                for (unsigned by = 0; by < bh; ++by)
                    for (unsigned bx = 0; bx < bw; ++bx) {
                        uint32_t block[16];
                        decodeDxtBlock(dxt, bytes + offset + (size_t(by) * bw + bx) * blockSize, block);
                        for (unsigned y = 0; y < 4; ++y)
                            for (unsigned x = 0; x < 4; ++x) {
                                unsigned px = bx * 4 + x, py = by * 4 + y;
                                // Blocks at the right and bottom edges reach past a level whose
                                // size is no multiple of 4; those pixels are dropped.
                                if (px < w && py < h) out[size_t(py) * w + px] = block[y * 4 + x];
                            }
                    }
                offset += needed;
            } else {
                size_t pixelBytes = bitCount / 8;
                size_t needed = size_t(w) * h * pixelBytes;
                if (size - offset < needed) return fail(error, "truncated DDS data");
                const unsigned char* src = bytes + offset;
                // The alpha mask counts only when the flags say so; without it every pixel is
                // opaque.
                bool hasAlpha = (pfFlags & (PfAlphaPixels | PfAlpha)) && aMask;
                for (size_t i = 0; i < size_t(w) * h; ++i) {
                    uint32_t pixel = 0;
                    for (size_t b = 0; b < pixelBytes; ++b) pixel |= uint32_t(src[i * pixelBytes + b]) << (8 * b);
                    uint32_t a = hasAlpha ? channel(pixel, aMask, 255) : 255;
                    uint32_t r, g, b;
                    // Luminance repeats one channel in all three colours, taking the low 8 bits if
                    // the red mask is empty. A format with alpha alone comes out black.
                    if (pfFlags & PfLuminance) {
                        r = g = b = channel(pixel, rMask ? rMask : 0xFF, 0);
                    } else if ((pfFlags & PfAlpha) && !(pfFlags & PfRgb)) {
                        r = g = b = 0;
                    } else {
                        r = channel(pixel, rMask, 0);
                        g = channel(pixel, gMask, 0);
                        b = channel(pixel, bMask, 0);
                    }
                    out[i] = a << 24 | r << 16 | g << 8 | b;
                }
                offset += needed;
            }
        }
    }
    return true;
}

std::vector<unsigned char> encodeDds(const DdsImage& image) {
    std::vector<unsigned char> out;
    putWord(out, fourCC('D', 'D', 'S', ' '));
    uint32_t flags = FlagCaps | FlagHeight | FlagWidth | FlagPixelFormat | FlagPitch;
    if (image.levels > 1) flags |= FlagMipCount;
    putWord(out, HeaderSize);
    putWord(out, flags);
    putWord(out, image.height);
    putWord(out, image.width);
    putWord(out, image.width * 4);
    putWord(out, 0);  // depth
    putWord(out, image.levels);
    // Seven words before and these eleven empty ones put the pixel format at byte 72 of the
    // header, where decodeDds looks for it.
    for (int i = 0; i < 11; ++i) putWord(out, 0);
    putWord(out, 32);  // pixel format size
    putWord(out, PfRgb | PfAlphaPixels);
    putWord(out, 0);
    putWord(out, 32);
    putWord(out, 0x00FF0000u);
    putWord(out, 0x0000FF00u);
    putWord(out, 0x000000FFu);
    putWord(out, 0xFF000000u);
    uint32_t caps = CapsTexture;
    if (image.levels > 1) caps |= CapsComplex | CapsMipmap;
    if (image.cube) caps |= CapsComplex;
    putWord(out, caps);
    putWord(out, image.cube ? Caps2Cube | Caps2AllFaces : 0);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, 0);
    // Written in stored order, face by face and level by level, so the arrays must match the sizes
    // and counts put in the header.
    for (const std::vector<uint32_t>& level : image.pixels)
        for (uint32_t pixel : level) putWord(out, pixel);
    return out;
}

}  // namespace platform::gfx
