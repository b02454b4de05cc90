// The screen helpers: the full-screen quad through the effect's final pass, the sprite
// operations of the renderer, debug lines, the textured quad and debug text.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

// Each test begins from the application's default render states, applied only once the base
// fixture has set up its device. Tests that change states can therefore do so freely.
class ScreenDrawing : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        application.setDefaultRenderStates();
    }
    // This runs after every test, including those that loaded neither an effect nor a font, so
    // both releases have to cope with nothing being loaded. They come before the base teardown
    // because both were made while its device was in use.
    void TearDown() override {
        application.releaseEffect();
        application.releaseFont();
        GraphicsTestDevice::TearDown();
    }
    // Blue takes the column, green the row and red their exclusive or: x = 5, y = 3 gives
    // 0xFF060305. Neighbouring pixels always differ, so a copy shifted by one pixel, flipped or
    // smoothed cannot equal the original.
    std::vector<uint32_t> pattern() {
        std::vector<uint32_t> pixels(size_t(width) * height);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) pixels[y * width + x] = 0xFF000000u | x | (y << 8) | ((x ^ y) & 0xFF) << 16;
        return pixels;
    }
    // Opaque black and the farthest depth: a pixel that still reads 0xFF000000 afterwards was not
    // visibly drawn on.
    void clear() { device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0); }
};

TEST_F(ScreenDrawing, TheScreenQuadThroughTheFinalPassCopiesATextureExactly) {
    application.loadEffect("data/shaders/shaders.fx");
    ASSERT_NE(application.effect, nullptr);
    std::vector<uint32_t> image = pattern();
    gfx::Texture* texture = makeTexture(width, height, image);
    clear();
    gfx::Effect* effect = application.effect;
    effect->setTexture("FinalRT", texture);
    ASSERT_TRUE(gfx::succeeded(effect->setTechnique("tech_final")));
    // Starting at 0 means that if begin reported no pass, the loop would draw nothing and the
    // black frame would fail the comparison.
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->commitChanges();
        effect->beginPass(pass);
        drawScreenQuad(float(width), float(height));
        effect->endPass();
    }
    effect->end();
    EXPECT_EQ(read(), image);
    texture->release();
}

TEST_F(ScreenDrawing, DrawSpriteLeavesInvSrcAlphaAndZWritesOnAndFadesTheImage) {
    gfx::Texture* texture = makeTexture(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    RendererSystem& renderer = RendererSystem::getInstance();
    // Both states are set to the opposite of what is expected, so the checks below can only pass
    // if drawSprite sets them itself.
    device->setRenderState(gfx::RsDestBlend, gfx::BlendZero);
    device->setRenderState(gfx::RsZWriteEnable, 0);
    clear();
    Matrix place;
    matrixTranslation(&place, 20, 10, 0);
    renderer.drawSprite(texture, &place, 0x40FFFFFF);
    unsigned value = 0;
    device->getRenderState(gfx::RsDestBlend, &value);
    EXPECT_EQ(value, unsigned(gfx::BlendInvSrcAlpha));
    device->getRenderState(gfx::RsZWriteEnable, &value);
    EXPECT_EQ(value, 1u);
    std::vector<uint32_t> pixels = read();
    // White at alpha 0x40 over black gives 255 x 64 / 255 = 0x40 in each colour channel. The
    // frame's own alpha is forced to 0xFF to keep it out of the comparison.
    EXPECT_LE(colourDistance(at(pixels, 20, 10) | 0xFF000000u, 0xFF404040), 1);
    // The 8 pixel sprite placed at x = 20 covers columns 20 to 27, so 19 and 28 are its nearest
    // neighbours outside.
    EXPECT_EQ(at(pixels, 19, 10), 0xFF000000u);
    EXPECT_EQ(at(pixels, 28, 10), 0xFF000000u);

    // drawSpriteAt keeps the transform of the last drawSprite.
    clear();
    Matrix doubled;
    matrixScaling(&doubled, 2, 2, 1);
    // Alpha 0 makes this draw invisible: it only leaves the doubling transform behind. The next
    // sprite then covers 8 x 2 = 16 pixels, 0 to 15, in each direction.
    renderer.drawSprite(texture, &doubled, 0x00FFFFFF);
    renderer.drawSpriteAt(Vector3(0, 0, 0), Vector3(0, 0, 0), texture, 0xFFFFFFFF);
    pixels = read();
    EXPECT_EQ(at(pixels, 15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(at(pixels, 16, 16), 0xFF000000u);
    // drawSpriteScaled: scaled about the origin, then moved.
    clear();
    // Half of 8 is 4 pixels, so columns 40 to 43 are covered. The corner is expected at (40, 30)
    // itself, not shifted by the (100, 100) passed first.
    renderer.drawSpriteScaled(Vector2(100, 100), Vector2(40, 30), texture, Vector2(0.5f, 0.5f), 0xFFFFFFFF);
    pixels = read();
    EXPECT_EQ(at(pixels, 40, 30), 0xFFFFFFFFu);
    EXPECT_EQ(at(pixels, 43, 33), 0xFFFFFFFFu);
    EXPECT_EQ(at(pixels, 44, 30), 0xFF000000u);
    texture->release();
}

TEST_F(ScreenDrawing, ADebugLineUsesTheDeviceTransforms) {
    clear();
    device->setRenderState(gfx::RsZEnable, 0);
    Matrix identity;
    matrixIdentity(&identity);
    // With all three transforms at identity the end points are already device coordinates, so the
    // line spans the full width at mid-height.
    device->setTransform(gfx::TsWorld, &identity);
    device->setTransform(gfx::TsView, &identity);
    device->setTransform(gfx::TsProjection, &identity);
    drawDebugLine(Vector3(-1, 0, 0.5f), Vector3(1, 0, 0.5f), 0xFFFF00FF);
    std::vector<uint32_t> pixels = read();
    unsigned y = height / 2;
    // Height 0 falls on the border between two pixel rows, and the line may be rasterised into
    // either.
    bool found = at(pixels, width / 2, y) == 0xFFFF00FFu || at(pixels, width / 2, y - 1) == 0xFFFF00FFu;
    EXPECT_TRUE(found);
    EXPECT_EQ(at(pixels, width / 2, y + 5), 0xFF000000u);
}

TEST_F(ScreenDrawing, TheTexturedQuadDrawsTheQuadMeshWithItsTexture) {
    clear();
    device->setRenderState(gfx::RsZEnable, 0);
    // A quad of 40 x 40 pixels at the screen's centre: the orthographic view spans half the
    // screen size, so 40 pixels of screen are 10 units.
    Matrix world;
    matrixScaling(&world, float(width) / 8.0f, float(height) / 8.0f, 1);
    drawTexturedQuad("hardcoded/shadow_creation", 0.0f, 0.0f, &world);
    std::vector<uint32_t> pixels = read();
    // The shadow spot is black with alpha falling off toward its rim. Over black the quad
    // leaves everything black; the states it leaves behind are checked here, its pixels below.
    unsigned cull = 0;
    device->getRenderState(gfx::RsCullMode, &cull);
    EXPECT_EQ(cull, unsigned(gfx::CullNone)) << "culling stays off";
    // Starts at 1 so that a query that wrote nothing could not pass for the expected 0.
    unsigned blend = 1;
    device->getRenderState(gfx::RsAlphaBlendEnable, &blend);
    EXPECT_EQ(blend, 0u);

    // Drawn over white, the spot darkens the centre, fades toward the rim of its quad (a quarter
    // of the screen across, 40 pixels out to the side and 30 up) and leaves the rest.
    device->clear(0, nullptr, gfx::ClearTarget, 0xFFFFFFFF, 1.0f, 0);
    drawTexturedQuad("hardcoded/shadow_creation", 0.0f, 0.0f, &world);
    pixels = read();
    unsigned cx = width / 2, cy = height / 2;
    EXPECT_LT(at(pixels, cx, cy) & 0xFF, 0x40u) << "the centre is dark";
    unsigned halfway = at(pixels, cx + 20, cy) & 0xFF;
    EXPECT_GT(halfway, at(pixels, cx, cy) & 0xFF) << "lighter toward the rim";
    EXPECT_LT(halfway, 0xFFu) << "but still shaded";
    // Offsets 44 and 34 lie four pixels beyond the quad's half extents of 40 and 30.
    EXPECT_EQ(at(pixels, cx + 44, cy) & 0xFFFFFFu, 0xFFFFFFu) << "outside the quad";
    EXPECT_EQ(at(pixels, cx, cy - 34) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(at(pixels, 2, 2), 0xFFFFFFFFu);

    device->clear(0, nullptr, gfx::ClearTarget, 0xFFFFFFFF, 1.0f, 0);
    drawTexturedQuad("hardcoded/shadow_creation", 0.5f, 0.0f, &world);
    pixels = read();
    // Half of the half width, added to the centre, is width / 2 + width / 4 = 3/4 of the width.
    // The check at width / 4 would catch a shift to the wrong side.
    EXPECT_LT(at(pixels, width * 3 / 4, height / 2) & 0xFF, 0x40u) << "moved right by half the screen's half width";
    EXPECT_EQ(at(pixels, width / 4, height / 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(at(pixels, 2, 2), 0xFFFFFFFFu);
}

TEST_F(ScreenDrawing, DebugTextDrawsWithTheSmallFont) {
    application.createFonts();
    ASSERT_NE(application.smallFont, nullptr);
    clear();
    drawDebugText(12.7f, 40.2f, 0xFF00FF00, "fps - %.0f", 59.6);
    std::vector<uint32_t> pixels = read();
    // The bounds start inside out: if no pixel is bright enough, left stays at width and fails the
    // upper limit below. Only green above 0x80 counts, which leaves out faint glyph edges.
    unsigned left = width, top = height, bottom = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if ((at(pixels, x, y) & 0xFF00) > 0x8000) {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The text starts at x = 12.7, y = 40.2. The few columns of slack allow for the blank space
    // before the first glyph, and the limit of 60 keeps the text to a single line.
    EXPECT_GE(left, 12u);
    EXPECT_LE(left, 15u);
    EXPECT_GE(top, 40u);
    EXPECT_LT(bottom, 60u);
}
