/*
 * Gives each test a hidden window with a Direct3D 9 device on it, and copies what was drawn into
 * plain vectors that a test can index. Everything hangs on the device that open() creates: read(),
 * readFloats() and makeTexture() use it unchecked, so they belong between open() and close(). Both
 * readers copy the render target into a temporary system-memory surface and release that surface
 * before they return.
 */
#include "platform/gfx/GfxTestDevice.h"

#include <cstdlib>
#include <cstring>

namespace gfx = platform::gfx;
namespace window = platform::window;

namespace {
// Leaves every message to the default handling, since the window exists only to carry the device.
window::LResult testProcedure(window::Handle w, unsigned message, window::WParam wp, window::LParam lp) {
    return window::defWindowProc(w, message, wp, lp);
}
}  // namespace

// The ASSERT macros return from open() at the first failure. When that happens under SetUp,
// googletest skips the test body but still runs TearDown, so close() has to cope with members that
// are still null.
void GfxTestDevice::open(unsigned w, unsigned h) {
    width = w;
    height = h;
    window::registerClass(window::WindowClass{"GfxTest", testProcedure, 0});
    // Hidden, so the test takes no keyboard focus from tests that type into their windows; its
    // back buffer reads back all the same.
    window = window::createWindow(0, "GfxTest", "gfx test", window::StylePopup, 0, 0, int(w),
                                  int(h), nullptr, 0);
    ASSERT_NE(window, nullptr) << "no display: run the graphics tests under Xvfb (" << window::getLastErrorText() << ")";
    direct3D = gfx::direct3DCreate9(gfx::sdkVersion);
    ASSERT_NE(direct3D, nullptr);
    // Starts from fresh parameters so that nothing set by an earlier open() carries over.
    parameters = gfx::PresentParameters{};
    parameters.backBufferWidth = w;
    parameters.backBufferHeight = h;
    // The same format as the system-memory surface in read(), because getRenderTargetData copies
    // between surfaces of equal format and does not convert.
    parameters.backBufferFormat = gfx::FormatA8R8G8B8;
    parameters.swapEffect = gfx::SwapEffectDiscard;
    parameters.deviceWindow = window;
    parameters.windowed = true;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = gfx::FormatD24S8;
    parameters.presentationInterval = gfx::PresentIntervalImmediate;
    ASSERT_TRUE(gfx::succeeded(direct3D->createDevice(0, gfx::DeviceTypeHal, window, 64, &parameters, &device)));
}

// Releases in the reverse order of creation: the device goes before the window it draws to. The
// null checks cover an open() that stopped halfway, and clearing the members makes a second call
// do nothing.
void GfxTestDevice::close() {
    if (device) device->release();
    if (direct3D) direct3D->release();
    if (window) window::destroyWindow(window);
    device = nullptr;
    direct3D = nullptr;
    window = nullptr;
}

std::vector<uint32_t> GfxTestDevice::read(gfx::Surface* target) {
    gfx::Surface* source = target;
    // getBackBuffer hands out a reference that must be given back, so the release at the end
    // happens only in this case. A surface passed in stays the caller's.
    if (!source) device->getBackBuffer(0, 0, 0, &source);
    gfx::SurfaceDesc desc;
    source->getDesc(&desc);
    gfx::Surface* copy = nullptr;
    std::vector<uint32_t> pixels;
    // If the copy surface can't be made, the result is an empty vector.
    if (gfx::succeeded(device->createOffscreenPlainSurface(desc.width, desc.height, gfx::FormatA8R8G8B8,
                                                           gfx::PoolSystemMem, &copy, nullptr))) {
        EXPECT_TRUE(gfx::succeeded(device->getRenderTargetData(source, copy)));
        pixels.resize(size_t(desc.width) * desc.height);
        // One copy for the whole image, which takes the rows as packed with no padding: 320 x 240
        // pixels are 307200 bytes.
        std::memcpy(pixels.data(), copy->bytes(), pixels.size() * 4);
        copy->release();
    }
    if (!target) source->release();
    return pixels;
}

// Unlike read() it has no back buffer to fall back on, so target must not be null.
std::vector<float> GfxTestDevice::readFloats(gfx::Surface* target) {
    gfx::SurfaceDesc desc;
    target->getDesc(&desc);
    gfx::Surface* copy = nullptr;
    std::vector<float> values;
    if (gfx::succeeded(device->createOffscreenPlainSurface(desc.width, desc.height, gfx::FormatR32F,
                                                           gfx::PoolSystemMem, &copy, nullptr))) {
        EXPECT_TRUE(gfx::succeeded(device->getRenderTargetData(target, copy)));
        values.resize(size_t(desc.width) * desc.height);
        std::memcpy(values.data(), copy->bytes(), values.size() * 4);
        copy->release();
    }
    return values;
}

// The vector must hold at least w * h pixels. The caller owns the texture and releases it.
gfx::Texture* GfxTestDevice::makeTexture(unsigned w, unsigned h, const std::vector<uint32_t>& pixels) {
    gfx::Texture* texture = nullptr;
    EXPECT_TRUE(gfx::succeeded(device->createTexture(w, h, 1, 0, gfx::FormatA8R8G8B8, gfx::PoolManaged, &texture, nullptr)));
    gfx::LockedRect locked;
    texture->lockRect(0, &locked, nullptr, 0);
    // Copied row by row because the pitch of a locked texture may exceed w * 4 bytes, while the
    // source rows are packed.
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch, pixels.data() + y * w, w * 4);
    texture->unlockRect(0);
    return texture;
}

int colourDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Both channels become int before the subtraction, as an unsigned difference would wrap.
        // For 0xFF808000 and 0xFF7F8102 the channels differ by 2, 1, 1 and 0, which gives 2.
        int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        if (d > worst) worst = d;
    }
    return worst;
}
