#pragma once
// A real window with its device, for tests that look at pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/window/Window.h"

class GfxTestDevice : public ::testing::Test {
protected:
    void SetUp() override { open(320, 240); }
    void TearDown() override { close(); }

    void open(unsigned width, unsigned height);
    void close();

    // The pixels of a render target (or of the back buffer when null), rows top first, ARGB.
    std::vector<uint32_t> read(platform::gfx::Surface* target = nullptr);
    // The floats of an R32F render target.
    std::vector<float> readFloats(platform::gfx::Surface* target);
    uint32_t at(const std::vector<uint32_t>& pixels, unsigned x, unsigned y) const { return pixels[y * width + x]; }

    // A texture of the given pixels (ARGB, rows top first), one level, managed.
    platform::gfx::Texture* makeTexture(unsigned w, unsigned h, const std::vector<uint32_t>& pixels);

    platform::window::Handle window = nullptr;
    platform::gfx::Direct3D* direct3D = nullptr;
    platform::gfx::Device* device = nullptr;
    platform::gfx::PresentParameters parameters;
    unsigned width = 0, height = 0;
};

// One pre-transformed, coloured, textured vertex (x, y, z, rhw, colour, u, v).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr unsigned screenVertexFvf = 0x004 | 0x040 | 0x100;

// Channel distance between two ARGB colours (largest of the four).
int colourDistance(uint32_t a, uint32_t b);
