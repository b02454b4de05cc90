// The device's conventions, checked on real pixels.
#include <gtest/gtest.h>

#include "platform/gfx/GfxTestDevice.h"
#include "platform/math/Math3D.h"

namespace gfx = platform::gfx;

using DeviceDrawing = GfxTestDevice;

// Reads back the first and the last pixel, so a clear that stops short of the far corner shows.
// Alpha has to come back too: 0x80FF0000 is expected unchanged, not blended or made opaque.
TEST_F(DeviceDrawing, ClearFillsTheBackBufferWithTheColour) {
    for (uint32_t colour : {0xFF102030u, 0x80FF0000u, 0x00000000u}) {
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, colour, 1.0f, 0);
        std::vector<uint32_t> pixels = read();
        EXPECT_EQ(at(pixels, 0, 0), colour);
        EXPECT_EQ(at(pixels, width - 1, height - 1), colour);
    }
}

TEST_F(DeviceDrawing, PretransformedQuadCoversExactlyThePixelsWhoseCentresItHolds) {
    // Only the colour is cleared here. The depth test goes off below, so that old depth values
    // can't reject a quad at depth 0.5.
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    device->setRenderState(gfx::RsLighting, 0);
    device->setRenderState(gfx::RsZEnable, 0);
    ScreenVertex quad[4] = {{10, 5, 0.5f, 1, 0xFF00FF00, 0, 0},
                            {20, 5, 0.5f, 1, 0xFF00FF00, 1, 0},
                            {20, 15, 0.5f, 1, 0xFF00FF00, 1, 1},
                            {10, 15, 0.5f, 1, 0xFF00FF00, 0, 1}};
    device->setFVF(screenVertexFvf);
    ASSERT_TRUE(gfx::succeeded(device->drawPrimitiveUP(gfx::PtTriangleFan, 2, quad, sizeof(ScreenVertex))));
    std::vector<uint32_t> pixels = read();
    // Left and top edges are in, right and bottom edges out: x from 10 to 20 gives columns 10 to
    // 19, and y from 5 to 15 gives rows 5 to 14.
    EXPECT_EQ(at(pixels, 10, 5), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 19, 14), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 9, 5), 0xFF000000u);
    EXPECT_EQ(at(pixels, 20, 14), 0xFF000000u);
    EXPECT_EQ(at(pixels, 19, 15), 0xFF000000u);
    EXPECT_EQ(at(pixels, 10, 4), 0xFF000000u);
}
