// Sprites and screen text on real pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gfx/Font.h"
#include "platform/gfx/GfxTestDevice.h"
#include "platform/gfx/Sprite.h"

namespace gfx = platform::gfx;

using SpriteAndFont = GfxTestDevice;

namespace {
// Blue counts columns, green counts rows and red mixes both, so a shift of one texel either way
// changes the colour. Texel (3, 2) has red 3 * 7 + 2 * 13 = 47 and comes out as 0xFF2F0203. The
// pattern repeats after 256 columns. Alpha is full, so blending leaves the colours as they are.
std::vector<uint32_t> pattern(unsigned w, unsigned h) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) pixels[y * w + x] = 0xFF000000u | (x & 0xFF) | (y & 0xFF) << 8 | ((x * 7 + y * 13) & 0xFF) << 16;
    return pixels;
}
}  // namespace

// The texture has the size of the back buffer, so the two vectors can be compared whole. Equality
// is exact: a half-texel offset or filtering between neighbours would already fail it.
TEST_F(SpriteAndFont, ASpriteAtTheOriginCopiesItsTextureTexelForPixel) {
    std::vector<uint32_t> image = pattern(width, height);
    gfx::Texture* texture = makeTexture(width, height, image);
    gfx::Sprite* sprite = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createSprite(device, &sprite)));
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    sprite->begin(gfx::SpriteAlphaBlend);
    sprite->draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->end();
    EXPECT_EQ(read(), image);
    sprite->release();
    texture->release();
}

TEST_F(SpriteAndFont, SpritePlacementScaleAndColourAlpha) {
    gfx::Texture* texture = makeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    gfx::Sprite* sprite = nullptr;
    gfx::createSprite(device, &sprite);
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    sprite->begin(gfx::SpriteAlphaBlend);
    Vector3 position(10, 20, 0);
    // Covers x 10 to 13 and y 20 to 23, hence the checks that columns 9 and 14 keep the clear
    // colour. Red at alpha 0x80 over black gives about 0x80.
    sprite->draw(texture, nullptr, nullptr, &position, 0x80FF0000);  // half-transparent red tint
    Matrix scale;
    matrixScaling(&scale, 2, 2, 1);
    // Set between two draws of one batch: the first sprite must keep its unscaled place even
    // though end() comes later.
    sprite->setTransform(&scale);
    Vector3 centre(2, 2, 0), place(50, 50, 0);
    // The transform applies after the placement: 50 - 2 = 48 up to 52, doubled, spans 96 up to
    // 104, so pixels 96 to 103 are green while 95 and 104 stay black.
    sprite->draw(texture, nullptr, &centre, &place, 0xFF00FF00);  // 4 x 4 centred on (50, 50), doubled
    sprite->end();
    std::vector<uint32_t> pixels = read();
    // The OR takes the alpha channel out of the comparison, because blending may change the alpha
    // stored in the target too. The tolerance of 1 allows for rounding.
    EXPECT_LE(colourDistance(at(pixels, 10, 20) | 0xFF000000u, 0xFF800000), 1);
    EXPECT_LE(colourDistance(at(pixels, 13, 23) | 0xFF000000u, 0xFF800000), 1);
    EXPECT_EQ(at(pixels, 14, 20), 0xFF000000u);
    EXPECT_EQ(at(pixels, 9, 20), 0xFF000000u);
    EXPECT_EQ(at(pixels, 96, 96), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 103, 103), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 95, 96), 0xFF000000u);
    EXPECT_EQ(at(pixels, 104, 96), 0xFF000000u);
    sprite->release();
    texture->release();
}

TEST_F(SpriteAndFont, ASpriteRestoresTheStatesItChanged) {
    gfx::Sprite* sprite = nullptr;
    gfx::createSprite(device, &sprite);
    device->setRenderState(gfx::RsAlphaBlendEnable, 0);
    // Differs from the device's default, counter-clockwise, so a sprite that merely reset the
    // state to its default would fail.
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    device->setRenderState(gfx::RsZEnable, 1);
    sprite->begin(gfx::SpriteAlphaBlend);
    unsigned value = 0;
    device->getRenderState(gfx::RsAlphaBlendEnable, &value);
    EXPECT_EQ(value, 1u);
    sprite->end();
    device->getRenderState(gfx::RsAlphaBlendEnable, &value);
    EXPECT_EQ(value, 0u);
    device->getRenderState(gfx::RsCullMode, &value);
    EXPECT_EQ(value, unsigned(gfx::CullClockwise));
    sprite->release();
}

TEST_F(SpriteAndFont, TextIsDrawnFromTheTopLeftOfItsRectangleAndClippedToIt) {
    gfx::Font* font = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createFont(device, 20, 10, 400, 1, false, 1, 0, 0, 0, "Arial", &font)));
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    // Reaches far past the 320 x 240 screen, so this rectangle cuts nothing off the text.
    gfx::Rect rect{40, 30, 1040, 1030};
    // Returns the height of the text, here one line of 20. The two accented letters are single
    // bytes; the t after \xC9 is no hex digit, so the escape ends there.
    EXPECT_EQ(font->drawText(nullptr, "Hello \xC9t\xE9", -1, &rect, 0, 0xFFFFFFFF), 20);
    std::vector<uint32_t> pixels = read();
    // The minima start at the far edge and the maxima at 0, so the first lit pixel sets all four.
    // The loop counts only pixels brighter than half, which leaves out the faint edges of smoothed
    // letters.
    unsigned lit = 0, left = width, right = 0, top = height, bottom = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if ((at(pixels, x, y) & 0xFF) > 0x80) {
                ++lit;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GT(lit, 60u);
    EXPECT_GE(left, 40u);
    EXPECT_LE(left, 44u) << "the H starts at the rectangle's left";
    EXPECT_GE(top, 30u);
    EXPECT_LE(bottom, 50u) << "one line of 20 pixels";
    EXPECT_GT(right, 40u + 50u) << "nine characters of about ten pixels";

    // Clipped: nothing outside a small rectangle.
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    // 15 x 10 pixels, less than the line height of 20, so the letters have to be cut.
    gfx::Rect small{40, 30, 55, 40};
    font->drawText(nullptr, "WWWW", -1, &small, 0, 0xFFFFFFFF);
    pixels = read();
    // This time anything but the clear colour counts, so even a faint pixel outside the rectangle
    // fails. The count at the end keeps a call that draws nothing from passing.
    unsigned inside = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (at(pixels, x, y) != 0xFF000000u) {
                EXPECT_TRUE(x >= 40 && x < 55 && y >= 30 && y < 40) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, 10u);

    // With DtCalcRect the text is measured into the rectangle instead of being drawn. Both start
    // empty at the origin, so right and bottom are the width and the height of the text.
    gfx::Rect measured{0, 0, 0, 0}, narrow{0, 0, 0, 0};
    font->drawText(nullptr, "WWWW", -1, &measured, gfx::DtCalcRect, 0xFFFFFFFF);
    font->drawText(nullptr, "iiii", -1, &narrow, gfx::DtCalcRect, 0xFFFFFFFF);
    EXPECT_GT(measured.right, narrow.right);
    EXPECT_EQ(measured.bottom, 20);
    font->release();
}
