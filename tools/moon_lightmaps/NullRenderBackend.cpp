/*
 * Grants textures, buffers and programs as bare numbers drawn from one shared counter, and builds
 * a Device on top of that backend.
 */
#include "moon_lightmaps/NullRenderBackend.h"

#include "platform/gfx/Device.h"

namespace platform::gfx {

TextureId NullRenderBackend::createTexture(TextureKind, unsigned, unsigned, unsigned, int, bool, Result& result) {
    result = Ok;
    // The counter goes up before it is returned, so the first name is 1, and textures, buffers and
    // programs do not share a number until it wraps.
    return ++lastName;
}

BufferId NullRenderBackend::createBuffer(size_t, bool, Result& result) {
    result = Ok;
    return ++lastName;
}

ProgramId NullRenderBackend::createProgram(const EffectDescription*, const EffectPassDesc*, const std::string&,
                                           std::string&) {
    return ++lastName;
}

// The shape comes from the first target alone; the other three are not looked at.
TargetShape NullRenderBackend::setTargets(const TargetView targets[4]) {
    return TargetShape{targets[0].width, targets[0].height};
}

Device* createNullDevice(unsigned width, unsigned height) {
    PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = FormatA8R8G8B8;
    parameters.windowed = true;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = FormatD24S8;
    return new Device(new NullRenderBackend, nullptr, parameters);
}

}  // namespace platform::gfx
