/*
 * Checks each request before building anything, then pairs an OpenGL backend for the window with a
 * device that draws through it. SDL's video subsystem must already be running, or no entry object
 * is made. That object holds no state, so limits can be read before a device exists. Bad arguments
 * give ErrorInvalidCall; a failure in the graphics layer is printed to stderr and gives
 * ErrorNotAvailable.
 */
#include "platform/gfx/Direct3D.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/CreateOpenGlBackend.h"
#include "platform/gfx/gl/OpenGlLimits.h"

namespace platform::gfx {

Direct3D* direct3DCreate9(unsigned version) {
    if (version != sdkVersion) return nullptr;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    return new Direct3D;
}

unsigned long Direct3D::release() {
    delete this;
    return 0;
}

Result Direct3D::getDeviceCaps(unsigned adapter, DeviceType type, DeviceCaps* caps) {
    if (!caps || adapter != 0 || type != DeviceTypeHal) return ErrorInvalidCall;
    *caps = DeviceCaps{};
    unsigned largestSide = 0;
    std::string why;
    if (!readOpenGlLimits(largestSide, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return ErrorNotAvailable;
    }
    caps->maxTextureWidth = caps->maxTextureHeight = largestSide;
    return Ok;
}

Result Direct3D::createDevice(unsigned adapter, DeviceType type, window::Handle focusWindow,
                              unsigned behaviourFlags, PresentParameters* parameters,
                              Device** device) {
    (void)behaviourFlags;
    if (!device || !parameters || adapter != 0 || type != DeviceTypeHal) return ErrorInvalidCall;
    *device = nullptr;
    // The window named in the parameters wins; the focus window stands in only when that one is
    // null.
    window::Handle target = parameters->deviceWindow ? parameters->deviceWindow : focusWindow;
    if (!window::isWindow(target)) return ErrorInvalidCall;
    std::string why;
    RenderBackend* backend = createOpenGlBackend(target, *parameters, why);
    if (!backend) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return ErrorNotAvailable;
    }
    auto* made = new Device(backend, target, *parameters);
    // A constructor returns no result, so readiness is asked for afterwards. On failure the device
    // is released and the caller's pointer stays null.
    if (!made->ready()) {
        std::fprintf(stderr, "The back buffer of %u x %u cannot be made.\n", parameters->backBufferWidth,
                     parameters->backBufferHeight);
        made->release();
        return ErrorNotAvailable;
    }
    *device = made;
    return Ok;
}

}  // namespace platform::gfx
