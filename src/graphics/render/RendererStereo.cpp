// The stereo parameter texture: 8 x 1 texels of four floats that tell the shaders each eye's
// offset. It is rebuilt in a staging surface twice as wide and one row taller, whose second row
// carries the stereo driver's image header, and the first row's left half is copied over.
#include <cstdint>
#include <cstring>

#include "core/Application.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/StereoParameters.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/TextureLoading.h"
#include "platform/stereo/Stereo.h"

namespace gfx = platform::gfx;
namespace stereo = platform::stereo;

namespace {

constexpr unsigned textureWidth = 8;
constexpr unsigned surfaceWidth = 16;
constexpr unsigned surfaceHeight = 2;
constexpr uint32_t headerSignature = 0x4433564E;  // "NV3D"

// The staging surface of the values, or null when it cannot be made.
gfx::Surface* fillStereoSurface(gfx::Device* device, const StereoParameters& parameters) {
    gfx::Surface* surface = nullptr;
    if (gfx::failed(device->createOffscreenPlainSurface(surfaceWidth, surfaceHeight, gfx::FormatA32B32G32R32F,
                                                        gfx::PoolSystemMem, &surface, nullptr)))
        return nullptr;
    gfx::LockedRect locked;
    if (gfx::failed(surface->lockRect(&locked, nullptr, 0))) {
        surface->release();
        return nullptr;
    }
    const float s = parameters.eyeSeparation * parameters.separation * 0.01f;
    const float c = parameters.convergence;
    auto* bytes = static_cast<unsigned char*>(locked.bits);
    auto texel = [&](unsigned row, unsigned column) {
        return reinterpret_cast<float*>(bytes + size_t(row) * size_t(locked.pitch) + column * 16u);
    };
    float* left = texel(0, 0);
    left[0] = -s;
    left[1] = c;
    left[2] = 1.0f;
    float* right = texel(0, textureWidth);
    right[0] = s;
    right[1] = c;
    right[2] = -1.0f;
    const uint32_t header[5] = {headerSignature, surfaceWidth, surfaceHeight, 16, 0};
    std::memcpy(bytes + size_t(locked.pitch), header, sizeof header);
    surface->unlockRect();
    return surface;
}

void copyStereoSurface(gfx::Device* device, gfx::Surface* source, gfx::Texture* texture) {
    gfx::Surface* level = nullptr;
    if (!texture || gfx::failed(texture->getSurfaceLevel(0, &level))) return;
    const gfx::Rect rect{0, 0, int(textureWidth), 1};
    const platform::window::Point at{0, 0};
    device->updateSurface(source, &rect, level, &at);
    level->release();
}

}  // namespace

void RendererSystem::createStereoTexture() {
    if (!application.device) return;
    gfx::createTexture(application.device, textureWidth, 1, 1, gfx::UsageDynamic, gfx::FormatA32B32G32R32F,
                       gfx::PoolDefault, &stereoTexture);
}

bool RendererSystem::stereoActive() const {
    unsigned char active = 0;
    return stereo && stereo::isActivated(stereo->handle, &active) == stereo::Ok && active;
}

void RendererSystem::updateStereoTexture(bool force) {
    gfx::Device* device = application.device;
    if (!stereo || !device) return;
    if (!stereo->handleCreated) {
        stereo::createHandleFromDevice(device, &stereo->handle);
        stereo->handleCreated = true;
    }
    if (!stereo->refresh(force)) return;
    gfx::Surface* staging = fillStereoSurface(device, *stereo);
    if (!staging) return;
    copyStereoSurface(device, staging, stereoTexture);
    staging->release();
}
