// Fills of whole render targets on real pixels: whatever reads or draws into a target next sees
// the latest fill, however long after it comes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gfx/DeviceTestHooks.h"
#include "platform/gfx/GfxTestDevice.h"
#include "platform/gfx/Sprite.h"

namespace gfx = platform::gfx;

namespace {

// Three opaque colours, none of them the black that sampled() clears to, so a pixel that nothing
// reached counts towards no colour.
constexpr uint32_t red = 0xFFC01010, blue = 0xFF1020C0, green = 0xFF10C020;
constexpr unsigned side = 32;

class Fills : public GfxTestDevice {
protected:
    // The caller releases the texture. A failed creation is only recorded here, which is why the
    // test checks for null before using the result.
    gfx::Texture* makeTarget() {
        gfx::Texture* texture = nullptr;
        EXPECT_TRUE(gfx::succeeded(device->createTexture(side, side, 1, gfx::UsageRenderTarget, gfx::FormatA8R8G8B8,
                                                         gfx::PoolDefault, &texture, nullptr)));
        return texture;
    }
    // The pointer returned is borrowed: it holds no reference and is good only while the texture
    // lives, so callers must not release it.
    static gfx::Surface* levelOf(gfx::Texture* texture) {
        gfx::Surface* surface = nullptr;
        texture->getSurfaceLevel(0, &surface);
        surface->release();  // the texture keeps it
        return surface;
    }
    void fill(gfx::Texture* texture, uint32_t colour) { device->colorFill(levelOf(texture), nullptr, colour); }
    // Draws a plain rectangle with depth and blending off, so its colour replaces what is there.
    // The back buffer is bound again at the end, because a caller may sample the texture next and
    // it must not still be the render target then.
    void drawInto(gfx::Texture* texture, float x0, float y0, float x1, float y1, uint32_t colour) {
        device->setRenderTarget(0, levelOf(texture));
        device->setRenderState(gfx::RsZEnable, 0);
        device->setRenderState(gfx::RsAlphaBlendEnable, 0);
        ScreenVertex quad[4] = {{x0, y0, 0.5f, 1, colour, 0, 0},
                                {x1, y0, 0.5f, 1, colour, 1, 0},
                                {x1, y1, 0.5f, 1, colour, 1, 1},
                                {x0, y1, 0.5f, 1, colour, 0, 1}};
        device->setFVF(screenVertexFvf);
        device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex));
        backToTheBackBuffer();
    }
    void backToTheBackBuffer() {
        gfx::Surface* back = nullptr;
        device->getBackBuffer(0, 0, 0, &back);
        device->setRenderTarget(0, back);
        // Releases only the reference that getBackBuffer handed out.
        back->release();
    }
    // The texture drawn texel for pixel into the back buffer's corner, and that corner read back.
    std::vector<uint32_t> sampled(gfx::Texture* texture) {
        gfx::Sprite* sprite = nullptr;
        EXPECT_TRUE(gfx::succeeded(gfx::createSprite(device, &sprite)));
        // The clear removes what an earlier case left in the back buffer, so an old picture can't
        // pass for this one.
        device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
        sprite->begin(0);
        sprite->draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        sprite->end();
        sprite->release();
        const std::vector<uint32_t> back = read();
        std::vector<uint32_t> corner;
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x) corner.push_back(at(back, x, y));
        return corner;
    }
    static size_t count(const std::vector<uint32_t>& pixels, uint32_t colour) {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (uint32_t p : pixels) n += p == colour;
        return n;
    }
};

// Each case fills a target, does what it says, and gives the target's pixels as the next reader
// sees them, with how many of them should show each colour.
TEST_F(Fills, WhatComesNextSeesTheLatestFill) {
    // With a side of 32 that is 1024 pixels and 256, so a case that keeps all but a quarter
    // expects 768.
    const size_t all = size_t(side) * side, quarter = all / 4;
    struct Case {
        std::string what;
        std::function<std::vector<uint32_t>(gfx::Texture*)> run;
        size_t reds, blues, greens;
    } cases[] = {
        {"read back", [&](gfx::Texture* t) { fill(t, red); return read(levelOf(t)); }, all, 0, 0},
        {"sampled by a draw into another target", [&](gfx::Texture* t) { fill(t, red); return sampled(t); }, all, 0, 0},
        {"drawn into over a quarter",
         [&](gfx::Texture* t) {
             // The fill has to land before the draw: 16 by 16 pixels turn green and the other 768
             // stay red. A fill carried out late would wipe out the green.
             fill(t, red);
             drawInto(t, 0, 0, side / 2, side / 2, green);
             return read(levelOf(t));
         },
         all - quarter, 0, quarter},
        {"filled again", [&](gfx::Texture* t) { fill(t, red); fill(t, blue); return sampled(t); }, 0, all, 0},
        {"drawn into, then filled again",
         [&](gfx::Texture* t) {
             // The last fill covers the whole target, so neither the first fill nor the green
             // square may show through.
             fill(t, red);
             drawInto(t, 0, 0, side / 2, side / 2, green);
             fill(t, blue);
             return read(levelOf(t));
         },
         0, all, 0},
        {"a quarter filled after the whole",
         [&](gfx::Texture* t) {
             // A fill of a part must not replace the pending or finished fill of the whole: 256
             // pixels turn blue, and the rest must still be red.
             fill(t, red);
             const gfx::Rect corner{0, 0, int(side / 2), int(side / 2)};
             device->colorFill(levelOf(t), &corner, blue);
             return read(levelOf(t));
         },
         all - quarter, quarter, 0},
        {"copied to another target",
         [&](gfx::Texture* t) {
             fill(t, red);
             gfx::Texture* copy = makeTarget();
             // Green makes a lost copy visible, and also a fill that lands after the copy instead
             // of before it. Both targets have a fresh fill when stretchRect runs, and the copy
             // must take the source's red.
             fill(copy, green);
             device->stretchRect(levelOf(t), nullptr, levelOf(copy), nullptr, gfx::FilterPoint);
             std::vector<uint32_t> pixels = read(levelOf(copy));
             copy->release();
             return pixels;
         },
         all, 0, 0},
        {"copied over by another target",
         [&](gfx::Texture* t) {
             fill(t, red);
             gfx::Texture* other = makeTarget();
             fill(other, green);
             const gfx::Rect corner{0, 0, int(side / 2), int(side / 2)};
             device->stretchRect(levelOf(other), &corner, levelOf(t), &corner, gfx::FilterPoint);
             // The source goes away before the target is read, so the copied green must not depend
             // on it any longer.
             other->release();
             return read(levelOf(t));
         },
         all - quarter, 0, quarter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a target of its own, so no fill or draw carries over from the case
        // before.
        gfx::Texture* target = makeTarget();
        ASSERT_NE(target, nullptr);
        const std::vector<uint32_t> pixels = c.run(target);
        // Checked first, because the counts below say nothing about pixels that are missing or of
        // some other colour.
        ASSERT_EQ(pixels.size(), all);
        EXPECT_EQ(count(pixels, red), c.reds);
        EXPECT_EQ(count(pixels, blue), c.blues);
        EXPECT_EQ(count(pixels, green), c.greens);
        target->release();
    }
    // The targets made by the loop and the extra ones made inside the copying cases must all have
    // been released by now.
    EXPECT_EQ(gfx::defaultPoolResources(device), 0);
}

}  // namespace
