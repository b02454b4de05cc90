// Resources and the graphics API beneath them: what the API refuses fails and leaves nothing
// behind, and a resource that outlives its device touches nothing of the next one.
#include <gtest/gtest.h>

#include "platform/gfx/DeviceTestHooks.h"
#include "platform/gfx/GfxTestDevice.h"
#include "platform/gfx/Sprite.h"

namespace gfx = platform::gfx;

class DeviceResources : public GfxTestDevice {
protected:
    // The device goes on working: a render target of a size the API takes is made and drawn into.
    void expectATargetDrawnInto(unsigned side, uint32_t colour) {
        gfx::Texture* target = nullptr;
        ASSERT_TRUE(gfx::succeeded(device->createTexture(side, side, 1, gfx::UsageRenderTarget,
                                                         gfx::FormatA8R8G8B8, gfx::PoolDefault, &target, nullptr)));
        gfx::Surface* surface = nullptr;
        target->getSurfaceLevel(0, &surface);
        EXPECT_TRUE(gfx::succeeded(device->colorFill(surface, nullptr, colour)));
        EXPECT_EQ(read(surface)[5 * side + 5], colour);
        surface->release();
        target->release();
    }
};

TEST_F(DeviceResources, WhatTheGraphicsApiRefusesFailsAndLeavesNoResource) {
    struct Case {
        const char* what;
        unsigned width, height, usage;
        int pool;
    };
    const Case cases[] = {
        {"a render target wider than any texture", 32768, 4, gfx::UsageRenderTarget, gfx::PoolDefault},
        {"a managed texture wider than any texture", 32768, 4, 0, gfx::PoolManaged},
        {"a render target taller than any texture", 4, 40000, gfx::UsageRenderTarget, gfx::PoolDefault},
    };
    for (const Case& c : cases) {
        gfx::Texture* texture = reinterpret_cast<gfx::Texture*>(1);
        gfx::Result result =
            device->createTexture(c.width, c.height, 1, c.usage, gfx::FormatA8R8G8B8, c.pool, &texture, nullptr);
        EXPECT_EQ(result, gfx::ErrorInvalidCall) << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
    }
    gfx::CubeTexture* cube = reinterpret_cast<gfx::CubeTexture*>(1);
    EXPECT_EQ(device->createCubeTexture(32768, 1, 0, gfx::FormatA8R8G8B8, gfx::PoolManaged, &cube, nullptr),
              gfx::ErrorInvalidCall);
    EXPECT_EQ(cube, nullptr);
    EXPECT_EQ(gfx::defaultPoolResources(device), 0) << "nothing is left to release before a reset";

    expectATargetDrawnInto(64, 0xFF336699);
    EXPECT_EQ(gfx::defaultPoolResources(device), 0);
}

// The limits that can be read before a device exists (the launcher asks them of a stored size)
// are the device's own: a render target of the largest side is made, one a pixel longer is
// refused. Reading them while a device draws leaves it drawing.
TEST_F(DeviceResources, TheLimitsReadWithoutADeviceAreTheDevicesOwn) {
    gfx::DeviceCaps caps;
    ASSERT_TRUE(gfx::succeeded(direct3D->getDeviceCaps(0, gfx::DeviceTypeHal, &caps)));
    ASSERT_GE(caps.maxTextureWidth, 1024u) << "OpenGL 3.3 makes textures of 1024 at least";
    EXPECT_EQ(caps.maxTextureHeight, caps.maxTextureWidth);
    const unsigned largest = caps.maxTextureWidth;
    const struct {
        unsigned width, height;
        bool made;
    } cases[] = {{largest, 4, true}, {4, largest, true}, {largest + 1, 4, false}, {4, largest + 1, false}};
    for (const auto& c : cases) {
        gfx::Texture* texture = nullptr;
        const gfx::Result result = device->createTexture(c.width, c.height, 1, gfx::UsageRenderTarget,
                                                         gfx::FormatA8R8G8B8, gfx::PoolDefault, &texture, nullptr);
        EXPECT_EQ(gfx::succeeded(result), c.made) << c.width << " x " << c.height;
        if (texture) texture->release();
    }
    expectATargetDrawnInto(16, 0xFF224466);
}

TEST_F(DeviceResources, ATextureLeftFromAnEndedDeviceDeletesNothingOfTheNextDevice) {
    gfx::Texture* leftOver = makeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    close();  // the window and its device go; the game still holds the texture
    open(320, 240);
    gfx::Texture* fresh = makeTexture(2, 2, std::vector<uint32_t>(4, 0xFF00FF00));
    ASSERT_EQ(fresh->handle(), leftOver->handle()) << "the new context gives out the same name again";
    EXPECT_EQ(leftOver->getDevice(), nullptr);
    leftOver->release();

    gfx::Sprite* sprite = nullptr;
    ASSERT_TRUE(gfx::succeeded(gfx::createSprite(device, &sprite)));
    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    sprite->begin(0);
    sprite->draw(fresh, nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->end();
    std::vector<uint32_t> pixels = read();
    EXPECT_EQ(at(pixels, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 1, 1), 0xFF00FF00u);
    sprite->release();
    fresh->release();
}

// A locked range of a vertex buffer is what its unlock sends, into the same storage: refilling a
// buffer asks the graphics API for nothing new, while every draw from memory does.
TEST_F(DeviceResources, AVertexBufferUnlockSendsItsLockedRangeIntoTheSameStorage) {
    device->setRenderState(gfx::RsLighting, 0);
    device->setRenderState(gfx::RsZEnable, 0);
    device->setRenderState(gfx::RsCullMode, gfx::CullNone);
    device->setFVF(screenVertexFvf);
    // Two quads of the screen's left and right halves, as triangle lists of six vertices.
    auto quad = [](float x0, float x1, uint32_t colour, ScreenVertex* out) {
        const float corners[6][2] = {{x0, 0}, {x1, 0}, {x1, 240}, {x0, 0}, {x1, 240}, {x0, 240}};
        for (int i = 0; i < 6; ++i) out[i] = {corners[i][0], corners[i][1], 0.5f, 1, colour, 0, 0};
    };
    const unsigned quadBytes = 6 * sizeof(ScreenVertex);
    const gfx::BufferTraffic start = gfx::bufferTraffic(device);
    gfx::VertexBuffer* buffer = nullptr;
    ASSERT_TRUE(gfx::succeeded(device->createVertexBuffer(4 * quadBytes, gfx::UsageWriteOnly, screenVertexFvf,
                                                          gfx::PoolManaged, &buffer, nullptr)));
    const gfx::BufferTraffic made = gfx::bufferTraffic(device);
    EXPECT_EQ(made.storageRequests - start.storageRequests, 1u);

    void* data = nullptr;
    ASSERT_TRUE(gfx::succeeded(buffer->lock(0, 0, &data, 0)));
    quad(0, 160, 0xFFFF0000, static_cast<ScreenVertex*>(data));
    quad(160, 320, 0xFFFF0000, static_cast<ScreenVertex*>(data) + 6);
    buffer->unlock();
    // Only the second quad turns green; the first keeps the red already sent.
    ASSERT_TRUE(gfx::succeeded(buffer->lock(quadBytes, quadBytes, &data, 0)));
    quad(160, 320, 0xFF00FF00, static_cast<ScreenVertex*>(data));
    buffer->unlock();
    const gfx::BufferTraffic filled = gfx::bufferTraffic(device);
    EXPECT_EQ(filled.storageRequests, made.storageRequests) << "refilled in place";
    EXPECT_EQ(filled.bytesUploaded - made.bytesUploaded, 4 * quadBytes + quadBytes);

    device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
    device->setStreamSource(0, buffer, 0, sizeof(ScreenVertex));
    ASSERT_TRUE(gfx::succeeded(device->drawPrimitive(gfx::PtTriangleList, 0, 4)));
    device->setStreamSource(0, nullptr, 0, 0);
    std::vector<uint32_t> pixels = read();
    EXPECT_EQ(at(pixels, 80, 120), 0xFFFF0000u);
    EXPECT_EQ(at(pixels, 240, 120), 0xFF00FF00u);

    ScreenVertex fromMemory[6];
    quad(0, 320, 0xFF0000FF, fromMemory);
    const gfx::BufferTraffic before = gfx::bufferTraffic(device);
    device->drawPrimitiveUP(gfx::PtTriangleList, 2, fromMemory, sizeof(ScreenVertex));
    const gfx::BufferTraffic after = gfx::bufferTraffic(device);
    EXPECT_EQ(after.storageRequests - before.storageRequests, 1u);
    EXPECT_EQ(after.bytesUploaded - before.bytesUploaded, quadBytes);
    buffer->release();
}
