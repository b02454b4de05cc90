// Image files into textures: DXT decoding, DDS cube maps and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/gfx/DdsImage.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/GfxTestDevice.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/TextureLoading.h"
#include "support/MappedMemoryPeak.h"

namespace gfx = platform::gfx;
namespace fs = std::filesystem;

namespace {

// Low byte first, as DDS and BMP store their numbers: 0x1007 becomes 07 10 00 00.
void putWord(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A DDS file of one DXT level of w x h made of copies of one block.
std::vector<unsigned char> dxtFile(const char* fourCC, unsigned w, unsigned h, const std::vector<unsigned char>& block) {
    // The 4 magic bytes and 31 words make a header of 128 bytes; the 124 that follows is the
    // header's size without the magic. Height comes before width.
    std::vector<unsigned char> out = {'D', 'D', 'S', ' '};
    putWord(out, 124);
    putWord(out, 0x1007);
    putWord(out, h);
    putWord(out, w);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, 1);
    for (int i = 0; i < 11; ++i) putWord(out, 0);
    putWord(out, 32);
    putWord(out, 0x4);
    // Takes exactly four characters, without the terminator, so fourCC must have at least that
    // many.
    out.insert(out.end(), fourCC, fourCC + 4);
    for (int i = 0; i < 5; ++i) putWord(out, 0);
    putWord(out, 0x1000);
    for (int i = 0; i < 4; ++i) putWord(out, 0);
    // Partial blocks count as whole ones: 8 x 8 pixels take 2 * 2 = 4 blocks, and a width of 5
    // would take 2 across.
    for (unsigned i = 0; i < ((w + 3) / 4) * ((h + 3) / 4); ++i) out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Red and blue endpoints; row r of the block uses index r.
const std::vector<unsigned char> dxt1Block = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};

// The process id in the name keeps test processes that run side by side out of each other's files.
// An existing folder is no error, so each test can simply call this.
fs::path tempFolder() {
    fs::path folder = fs::temp_directory_path() / ("duskwend_gfx_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// loader can open it right after. An empty vector leaves an empty file.
void writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// The output has four pixels to a row, so elements 0, 4, 8 and 12 are the first pixels of the four
// rows. The index byte 0x55 is 01 four times over, which gives row 1 the second endpoint
// throughout.
TEST(DxtDecoding, BlocksGiveTheirEndpointsAndInterpolatedColours) {
    uint32_t out[16];
    gfx::decodeDxtBlock(1, dxt1Block.data(), out);
    EXPECT_EQ(out[0], 0xFFFF0000u);
    EXPECT_EQ(out[4], 0xFF0000FFu);
    EXPECT_EQ(out[8], 0xFFAA0055u);   // two thirds red, one third blue
    EXPECT_EQ(out[12], 0xFF5500AAu);
    // With the first endpoint not above the second, index 3 is transparent black.
    const unsigned char threeColour[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    gfx::decodeDxtBlock(1, threeColour, out);
    EXPECT_EQ(out[0], 0x00000000u);
    const unsigned char half[8] = {0x1F, 0x00, 0x00, 0xF8, 0xAA, 0xAA, 0xAA, 0xAA};
    gfx::decodeDxtBlock(1, half, out);
    // Index 2 is the midpoint in this mode: 255 / 2 is 127, or 0x7F, for both red and blue.
    EXPECT_EQ(out[0], 0xFF7F007Fu);

    // DXT3: explicit 4-bit alpha; DXT5: alpha interpolated between 255 and 0 in sevenths.
    std::vector<unsigned char> dxt3 = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0};
    // Each alpha nibble covers one pixel, low nibble first: 0x0F gives pixels 0 and 1 the values F
    // and 0, and 0xF0 gives pixels 2 and 3 the values 0 and F. F widens to 0xFF. The colour block
    // follows these 8 bytes.
    dxt3.insert(dxt3.end(), dxt1Block.begin(), dxt1Block.end());
    gfx::decodeDxtBlock(3, dxt3.data(), out);
    EXPECT_EQ(out[0] >> 24, 0xFFu);
    EXPECT_EQ(out[1] >> 24, 0x00u);
    EXPECT_EQ(out[3] >> 24, 0xFFu);
    EXPECT_EQ(out[0] & 0xFFFFFF, 0xFF0000u);
    // The indices are 3 bits wide and run across byte borders, lowest bits first. 0x88 and 0x46
    // read as 0x4688, whose lowest groups are 0, 1, 2 and 3. The first endpoint being above the
    // second selects the mode with six steps in between.
    std::vector<unsigned char> dxt5 = {255, 0, 0x88, 0x46, 0, 0, 0, 0};  // indices 0, 1, 2, 3, 4, 5, ...
    dxt5.insert(dxt5.end(), dxt1Block.begin(), dxt1Block.end());
    gfx::decodeDxtBlock(5, dxt5.data(), out);
    EXPECT_EQ(out[0] >> 24, 255u);
    EXPECT_EQ(out[1] >> 24, 0u);
    EXPECT_EQ(out[2] >> 24, 218u);  // (6 * 255) / 7
    // Index 3 is (5 * 255) / 7, rounded down.
    EXPECT_EQ(out[3] >> 24, 182u);
}

// Each of the 18 images has one colour made of its face and level, such as 0xFF030002 for face 3,
// level 2, and the levels measure 4, 2 and 1. Images swapped or mixed up between writing and
// reading therefore show in the comparison.
TEST(DdsFiles, UncompressedMipChainsAndCubeMapsRoundTrip) {
    gfx::DdsImage image;
    image.width = image.height = 4;
    image.levels = 3;
    image.faces = 6;
    image.cube = true;
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned level = 0; level < 3; ++level)
            image.pixels.emplace_back(size_t(image.levelWidth(level)) * image.levelHeight(level), 0xFF000000u | face << 16 | level);
    std::vector<unsigned char> bytes = gfx::encodeDds(image);
    gfx::DdsImage back;
    ASSERT_TRUE(gfx::decodeDds(bytes.data(), bytes.size(), back));
    EXPECT_TRUE(back.cube);
    EXPECT_EQ(back.levels, 3u);
    EXPECT_EQ(back.pixels, image.pixels);
}

// The whole file is 128 bytes of header and four 16-byte blocks, 192 in all, so the loop tries
// lengths 0 to 191, cutting both within the header and within the blocks.
TEST(DdsFiles, EveryTruncationIsRejectedWithoutReadingPastTheData) {
    std::vector<unsigned char> file = dxtFile("DXT5", 8, 8, std::vector<unsigned char>(16, 0x5A));
    for (size_t length = 0; length < file.size(); ++length) {
        std::vector<unsigned char> cut(file.begin(), file.begin() + long(length));  // exact size: overreads trap under ASan
        gfx::DdsImage image;
        std::string error;
        EXPECT_FALSE(gfx::decodeDds(cut.data(), cut.size(), image, &error)) << length;
    }
}

namespace {

// A DDS header of w x h with the given pixel format flags, four-character code and bit count.
std::vector<unsigned char> ddsHeader(unsigned w, unsigned h, unsigned mips, uint32_t pfFlags, const char* fourCC,
                                     unsigned bits, uint32_t caps2) {
    // Only the 128 bytes of header, with no pixel data; a caller appends what it needs.
    std::vector<unsigned char> out = {'D', 'D', 'S', ' '};
    putWord(out, 124);
    putWord(out, 0x21007);
    putWord(out, h);
    putWord(out, w);
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, mips);
    for (int i = 0; i < 11; ++i) putWord(out, 0);
    putWord(out, 32);
    putWord(out, pfFlags);
    // Without a code a zero word takes its place, so the fields after it keep their offsets.
    if (fourCC) out.insert(out.end(), fourCC, fourCC + 4); else putWord(out, 0);
    putWord(out, bits);
    putWord(out, 0x00FF0000);
    putWord(out, 0x0000FF00);
    putWord(out, 0x000000FF);
    putWord(out, 0xFF000000);
    putWord(out, 0x1000);
    putWord(out, caps2);
    for (int i = 0; i < 3; ++i) putWord(out, 0);
    return out;
}

// High byte first, as PNG stores its numbers: 13 becomes 00 00 00 0D.
void putBig(std::vector<unsigned char>& out, uint32_t value) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// 16 MiB, a 64th of the gigabyte that 16384 x 16384 pixels of four bytes need, so a decoder that
// makes room for the image can't stay below it.
constexpr size_t smallRoom = 16u << 20;

}  // namespace

// Files of a few dozen bytes whose headers claim 16384 x 16384 pixels (a gigabyte). Each case
// runs in a process of its own, where the allocator's peak shows whether room was made.
struct OversizedImage {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // A plain function, so a file is built only when its test runs. The lambdas in the table
    // convert to it because they capture nothing.
    std::vector<unsigned char> (*bytes)();
};

std::vector<unsigned char> oversizedTga(unsigned char type) {
    // An 18-byte header with the low byte first, so 0x00, 0x40 is 16384 for both width and height.
    // The 64 bytes added below would fill just 16 pixels of 32 bits.
    std::vector<unsigned char> tga = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 32, 8};
    tga.resize(tga.size() + 64, 0x7F);
    return tga;
}

const OversizedImage oversizedImages[] = {
    {"ArgbDds", [] { return ddsHeader(16384, 16384, 1, 0x41, nullptr, 32, 0); }},
    {"Dxt5DdsWithMips",
     [] {
         // 16384 is 2 to the 14th, so a full chain down to 1 x 1 has 15 levels. One block of 16
         // bytes follows, where the first level alone would take 4096 * 4096 of them.
         auto f = ddsHeader(16384, 16384, 15, 0x4, "DXT5", 0, 0);
         f.resize(f.size() + 16, 0x5A);
         return f;
     }},
    {"CubeDds", [] { return ddsHeader(16384, 16384, 1, 0x41, nullptr, 32, 0xFE00); }},
    {"Tga", [] { return oversizedTga(2); }},
    {"RunLengthTga", [] { return oversizedTga(10); }},
    {"Bmp",
     [] {
         std::vector<unsigned char> bmp = {'B', 'M'};
         // The third word, 54, is where the pixels start: 2 + 24 + 4 + 24 bytes are written before
         // the padding that serves as pixel data.
         for (uint32_t word : {0u, 0u, 54u, 40u, 16384u, 16384u}) putWord(bmp, word);
         bmp.insert(bmp.end(), {1, 0, 32, 0});
         for (int i = 0; i < 6; ++i) putWord(bmp, 0);
         bmp.resize(bmp.size() + 64, 0x7F);
         return bmp;
     }},
    {"Png",
     [] {
         std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
         // A chunk's length counts its data only, not the type or the checksum: two sizes of 4
         // bytes and five single bytes make 13.
         putBig(png, 13);
         png.insert(png.end(), {'I', 'H', 'D', 'R'});
         putBig(png, 16384);
         putBig(png, 16384);
         png.insert(png.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
         putBig(png, 8);
         png.insert(png.end(), {'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x60, 0, 0, 0, 0, 0, 0, 0, 0});
         putBig(png, 0);
         png.insert(png.end(), {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
         return png;
     }},
    {"Jpeg",
     [] {
         // A frame header that promises 0x4000 x 0x4000 pixels in three components, followed at
         // once by the end marker, so there is no scan to decode.
         return std::vector<unsigned char>{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x40, 0x00, 0x40, 0x00, 0x03,
                                           0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00, 0xFF, 0xD9};
     }},
};

// googletest finds this by its name and argument type and prints the case by its name; otherwise
// it would dump the bytes of the struct, pointers included.
void PrintTo(const OversizedImage& image, std::ostream* out) { *out << image.name; }

// Needs no window or device, because decodeImage works on memory alone.
class ImageHeaders : public ::testing::TestWithParam<OversizedImage> {};

TEST_P(ImageHeaders, APromiseOfMorePixelsThanTheFileHoldsIsRefusedBeforeRoomIsMadeForThem) {
    std::vector<unsigned char> file = GetParam().bytes();
    // Taken after the file is built, so that only growth during decoding counts. A peak already
    // raised by another case would hide that growth, which is why the cases can't share a process.
    size_t before = mappedMemoryPeak();
    unsigned w = 0, h = 0;
    std::vector<uint32_t> pixels;
    EXPECT_FALSE(gfx::decodeImage(file.data(), file.size(), w, h, pixels));
    EXPECT_LT(mappedMemoryPeak() - before, smallRoom);
}

// Names each case after its format instead of its index in the table.
INSTANTIATE_TEST_SUITE_P(Formats, ImageHeaders, ::testing::ValuesIn(oversizedImages),
                         [](const ::testing::TestParamInfo<OversizedImage>& info) { return info.param.name; });

using TextureFiles = GfxTestDevice;

// Row r of the block uses index r, and an unscaled sprite at the origin puts texel (x, y) on pixel
// (x, y). The four checks take one pixel from each row, each in a different column.
TEST_F(TextureFiles, ADxt1TextureDrawsItsDecodedColours) {
    fs::path file = tempFolder() / "blocks.dds";
    writeFile(file, dxtFile("DXT1", 4, 4, dxt1Block));
    gfx::Texture* texture = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createTextureFromFile(device, file.c_str(), &texture)));
    gfx::Sprite* sprite = nullptr;
    gfx::createSprite(device, &sprite);
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    sprite->begin(gfx::SpriteAlphaBlend);
    sprite->draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->end();
    std::vector<uint32_t> pixels = read();
    EXPECT_EQ(at(pixels, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(pixels, 3, 1), 0xFF0000FFu);
    EXPECT_EQ(at(pixels, 1, 2), 0xFFAA0055u);
    EXPECT_EQ(at(pixels, 2, 3), 0xFF5500AAu);
    sprite->release();
    texture->release();
}

TEST_F(TextureFiles, CorruptOrTruncatedImagesGiveNoTexture) {
    fs::path folder = tempFolder();
    // The TGA claims 65535 x 65535 pixels and has none. The DDS is cut from 128 + 256 * 8 = 2176
    // bytes to 1088, so its header is whole and its blocks run out.
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> files = {
        {"empty.png", {}},
        {"noise.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5}},
        {"short.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 0}},
        {"header.bmp", {'B', 'M', 0x10, 0, 0, 0}},
        {"cut.dds", [] { auto f = dxtFile("DXT1", 64, 64, dxt1Block); f.resize(f.size() / 2); return f; }()},
        {"text.jpg", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
    };
    for (const auto& entry : files) {
        writeFile(folder / entry.first, entry.second);
        // Starts as a non-null value that is never followed, so the check below proves that a
        // failed load writes null rather than leaving the pointer alone.
        gfx::Texture* texture = reinterpret_cast<gfx::Texture*>(1);
        EXPECT_TRUE(gfx::failed(gfx::createTextureFromFile(device, (folder / entry.first).c_str(), &texture))) << entry.first;
        EXPECT_EQ(texture, nullptr) << entry.first;
    }
    // A missing file has an error code of its own, while the damaged files above need only fail.
    gfx::Texture* missing = nullptr;
    EXPECT_EQ(gfx::createTextureFromFile(device, (folder / "absent.png").c_str(), &missing), gfx::ErrorNotFound);
}

TEST_F(TextureFiles, EachCubeFaceIsSampledInItsDirection) {
    gfx::DdsImage image;
    image.width = image.height = 8;
    image.levels = 1;
    image.faces = 6;
    image.cube = true;
    // In the order of the directions below: +x, -x, +y, -y, +z, -z. The colours all differ, so a
    // swapped pair of faces can't pass.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (uint32_t colour : colours) image.pixels.emplace_back(64, colour);
    fs::path file = tempFolder() / "cube.dds";
    writeFile(file, gfx::encodeDds(image));
    gfx::CubeTexture* cube = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createCubeTextureFromFile(device, file.c_str(), &cube)));
    const char* source =
        "float3 Direction = {1.0, 0.0, 0.0};\n"
        "texture Sky;\n"
        "samplerCube SkySampler { Texture = Sky; MinFilter = Point; MagFilter = Point; }\n"
        "technique look { pass p0 { ZEnable = false; CullMode = None; AlphaBlendEnable = false;\n"
        "  fragment { void main() { outColor0 = texture(SkySampler, Direction); } } } }\n";
    gfx::Effect* effect = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createEffect(device, source, unsigned(std::strlen(source)), nullptr, nullptr, 0,
                                                 nullptr, &effect, nullptr)));
    effect->setTexture("Sky", cube);
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        // Set before the pass begins, so that the pass starts out with this face's direction.
        effect->setFloatArray("Direction", directions[face], 3);
        effect->begin(nullptr, 0);
        effect->beginPass(0);
        // A square of 10 x 10 pixels in screen coordinates, so pixel (5, 5) lies well inside.
        // Colour and texture coordinates stay zero because the fragment code reads only Direction.
        ScreenVertex quad[4] = {{0, 0, 0, 1, 0, 0, 0}, {10, 0, 0, 1, 0, 0, 0}, {10, 10, 0, 1, 0, 0, 0}, {0, 10, 0, 1, 0, 0, 0}};
        // Must describe the fields of ScreenVertex in their order, since the draw call steps
        // through the array by the size of that struct.
        device->setFVF(screenVertexFvf);
        device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex));
        effect->endPass();
        effect->end();
        // The screen isn't cleared between faces, but a draw that did nothing would leave the
        // previous face's colour, which differs from the expected one.
        EXPECT_EQ(at(read(), 5, 5), colours[face]) << "face " << face;
    }
    effect->release();
    cube->release();
}
