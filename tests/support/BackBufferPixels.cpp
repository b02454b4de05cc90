/*
 * Copies the back buffer through an offscreen system-memory surface of the same size into a vector
 * that outlives both surfaces, which are released before returning.
 */
#include "support/BackBufferPixels.h"

#include <cstring>

#include "core/Application.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Resources.h"

namespace gfx = platform::gfx;

std::vector<uint32_t> readApplicationBackBuffer() {
    gfx::Device* device = application.device;
    const unsigned width = application.presentParameters.backBufferWidth;
    const unsigned height = application.presentParameters.backBufferHeight;
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, 0, &back);
    gfx::Surface* copy = nullptr;
    device->createOffscreenPlainSurface(width, height, gfx::FormatA8R8G8B8, gfx::PoolSystemMem, &copy, nullptr);
    device->getRenderTargetData(back, copy);
    std::vector<uint32_t> pixels(size_t(width) * height);
    // One copy of width * height * 4 bytes relies on rows lying back to back, four bytes a pixel.
    std::memcpy(pixels.data(), copy->bytes(), pixels.size() * 4);
    copy->release();
    back->release();
    return pixels;
}
