#include "platform/gfx/Direct3D.h"

#include <epoxy/gl.h>

#include <cstdio>

#include "platform/gfx/Device.h"
#include "platform/gfx/GlBackend.h"
#include "platform/window/SdlWindowAccess.h"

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

Result Direct3D::createDevice(unsigned adapter, DeviceType type, window::Handle focusWindow,
                              unsigned behaviourFlags, PresentParameters* parameters,
                              Device** device) {
    (void)behaviourFlags;
    if (!device || !parameters || adapter != 0 || type != DeviceTypeHal) return ErrorInvalidCall;
    *device = nullptr;
    window::Handle target = parameters->deviceWindow ? parameters->deviceWindow : focusWindow;
    SDL_Window* window = window::sdlWindowOf(target);
    if (!window) return ErrorInvalidCall;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    const bool wantsDepth = parameters->enableAutoDepthStencil;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, wantsDepth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, wantsDepth ? 8 : 0);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "No OpenGL 3.3 context: %s\n", SDL_GetError());
        return ErrorNotAvailable;
    }
    auto* backend = new DeviceBackend;
    backend->windowHandle = target;
    backend->window = window;
    backend->context = context;
    *device = new Device(backend, *parameters);
    return Ok;
}

}  // namespace platform::gfx
