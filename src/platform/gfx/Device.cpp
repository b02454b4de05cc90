#include "platform/gfx/Device.h"

#include <epoxy/gl.h>

#include "platform/gfx/DeviceBackend.h"

namespace platform::gfx {

Device::Device(DeviceBackend* backend, const PresentParameters& parameters)
    : backend_(backend), parameters_(parameters) {
    applyPresentParameters();
}

Device::~Device() {
    SDL_GL_DeleteContext(backend_->context);
    delete backend_;
}

unsigned long Device::release() {
    delete this;
    return 0;
}

void Device::applyPresentParameters() {
    SDL_Window* window = backend_->window;
    SDL_SetWindowSize(window, static_cast<int>(parameters_.backBufferWidth),
                      static_cast<int>(parameters_.backBufferHeight));
    if (parameters_.windowed) {
        SDL_SetWindowFullscreen(window, 0);
    } else if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_GL_MakeCurrent(window, backend_->context);
    // Presenting never waits for the vertical retrace when the interval says immediate.
    SDL_GL_SetSwapInterval(parameters_.presentationInterval == PresentIntervalImmediate ? 0 : 1);
    glViewport(0, 0, static_cast<GLsizei>(parameters_.backBufferWidth),
               static_cast<GLsizei>(parameters_.backBufferHeight));
}

Result Device::clear(unsigned rectCount, const void* rects, unsigned flags, Color color, float z,
                     unsigned stencil) {
    if (rectCount != 0 || rects) return ErrorInvalidCall;
    GLbitfield mask = 0;
    if (flags & ClearTarget) {
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & ClearZBuffer) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & ClearStencil) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    return Ok;
}

Result Device::beginScene() {
    if (inScene_) return ErrorInvalidCall;
    inScene_ = true;
    return Ok;
}

Result Device::endScene() {
    if (!inScene_) return ErrorInvalidCall;
    inScene_ = false;
    return Ok;
}

Result Device::present(const void*, const void*, window::Handle, const void*) {
    if (lost_) return ErrorDeviceLost;
    SDL_GL_SwapWindow(backend_->window);
    return Ok;
}

Result Device::testCooperativeLevel() {
    // A minimised full-screen window has lost its device until it is shown again.
    const Uint32 flags = SDL_GetWindowFlags(backend_->window);
    if (!parameters_.windowed && (flags & SDL_WINDOW_MINIMIZED)) lost_ = true;
    if (!lost_) return Ok;
    if ((flags & SDL_WINDOW_MINIMIZED) || simulatedLost_) return ErrorDeviceLost;
    return ErrorDeviceNotReset;
}

Result Device::reset(PresentParameters* parameters) {
    if (!parameters) return ErrorInvalidCall;
    if (SDL_GetWindowFlags(backend_->window) & SDL_WINDOW_MINIMIZED) return ErrorDeviceLost;
    parameters_ = *parameters;
    applyPresentParameters();
    for (auto& state : renderStates_) state = 0;
    for (auto& sampler : samplerStates_)
        for (auto& state : sampler) state = 0;
    fvf_ = 0;
    inScene_ = false;
    lost_ = false;
    return Ok;
}

Result Device::setRenderState(RenderState state, unsigned value) {
    if (state < 0 || state >= renderStateCount) return ErrorInvalidCall;
    renderStates_[state] = value;
    return Ok;
}

Result Device::getRenderState(RenderState state, unsigned* value) const {
    if (state < 0 || state >= renderStateCount || !value) return ErrorInvalidCall;
    *value = renderStates_[state];
    return Ok;
}

Result Device::setSamplerState(unsigned sampler, SamplerState state, unsigned value) {
    if (sampler >= samplerCount || state < 0 || state >= samplerStateCount) return ErrorInvalidCall;
    samplerStates_[sampler][state] = value;
    return Ok;
}

Result Device::getSamplerState(unsigned sampler, SamplerState state, unsigned* value) const {
    if (sampler >= samplerCount || state < 0 || state >= samplerStateCount || !value)
        return ErrorInvalidCall;
    *value = samplerStates_[sampler][state];
    return Ok;
}

Result Device::setFVF(unsigned fvf) {
    fvf_ = fvf;
    return Ok;
}

Result Device::getFVF(unsigned* fvf) const {
    if (!fvf) return ErrorInvalidCall;
    *fvf = fvf_;
    return Ok;
}

void Device::simulateDeviceLoss(bool readyForReset) {
    lost_ = true;
    simulatedLost_ = !readyForReset;
}

}  // namespace platform::gfx
