// Render targets, clears, fills, copies between surfaces and read-backs.
#include "platform/gfx/Device.h"

#include <cstring>

namespace platform::gfx {
namespace {

// Null counts as no target, so callers need no separate null test. Texture levels and cube faces
// qualify only when created with UsageRenderTarget; off-screen plain surfaces don't qualify.
bool isColorTarget(const Surface* surface) {
    if (!surface) return false;
    if (surface->kind() == Surface::Kind::BackBuffer) return true;
    return (surface->kind() == Surface::Kind::TextureLevel || surface->kind() == Surface::Kind::CubeFace) &&
           (surface->usage() & UsageRenderTarget);
}

// Right and bottom are exclusive: {0, 0, 64, 64} fits a 64 by 64 surface. The strict comparisons
// of left with right and top with bottom also refuse empty and inverted rectangles.
bool inside(const Rect& r, const Surface* surface) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= int(surface->width()) &&
           r.bottom <= int(surface->height());
}

}  // namespace

// A null surface gives a default view, which is how empty target slots reach the backend. A kind
// without its own case keeps its size but leaves the view's kind at the default.
TargetView Device::viewOf(const Surface* surface) const {
    TargetView view;
    if (!surface) return view;
    view.width = surface->width();
    view.height = surface->height();
    switch (surface->kind()) {
    case Surface::Kind::BackBuffer: view.kind = TargetView::Kind::BackBuffer; break;
    case Surface::Kind::TextureLevel:
        view.kind = TargetView::Kind::TextureLevel;
        view.texture = surface->container()->handle();
        view.level = surface->level();
        break;
    case Surface::Kind::CubeFace:
        view.kind = TargetView::Kind::CubeFace;
        view.texture = surface->container()->handle();
        view.level = surface->level();
        view.face = surface->face();
        break;
    default: break;
    }
    return view;
}

Result Device::clear(unsigned rectCount, const void* rects, unsigned flags, Color color, float z, unsigned stencil) {
    // Only whole-target clears are supported; a rectangle list is refused rather than ignored.
    if (rectCount != 0 || rects) return ErrorInvalidCall;
    if (!usable()) return ErrorDeviceLost;
    if (!backBuffer_) return ErrorInvalidCall;
    // A target set since the last draw is still pending, and without this the clear would hit the
    // previous one.
    sendTargets();
    // Without a depth-stencil surface only the colour part of the request is kept.
    backend_->clear(depthStencil_ ? flags : flags & ClearTarget, color, z, stencil);
    return Ok;
}

Result Device::setRenderTarget(unsigned index, Surface* surface) {
    // Slot 0 must always hold a surface; null is accepted only for slots 1 to 3, where it empties
    // the slot.
    if (index >= 4 || (index == 0 && !surface)) return ErrorInvalidCall;
    if (surface && !isColorTarget(surface)) return ErrorInvalidCall;
    if (renderTargets_[index] == surface) return Ok;
    // The device holds one reference for each bound target, taken for the new surface before the
    // old one is given up.
    if (surface) surface->addRef();
    if (renderTargets_[index]) renderTargets_[index]->release();
    renderTargets_[index] = surface;
    targetsDirty_ = true;
    return Ok;
}

// The caller receives a reference of its own and must release it. An empty slot writes null and
// returns ErrorNotFound.
Result Device::getRenderTarget(unsigned index, Surface** surface) {
    if (index >= 4 || !surface) return ErrorInvalidCall;
    *surface = renderTargets_[index];
    if (!*surface) return ErrorNotFound;
    (*surface)->addRef();
    return Ok;
}

// There is one swap chain with one back buffer, so only index 0 of each is valid; the type
// argument is ignored.
Result Device::getBackBuffer(unsigned swapChain, unsigned index, int, Surface** surface) {
    if (swapChain != 0 || index != 0 || !surface || !backBuffer_) return ErrorInvalidCall;
    backBuffer_->addRef();
    *surface = backBuffer_;
    return Ok;
}

Result Device::getDepthStencilSurface(Surface** surface) {
    if (!surface) return ErrorInvalidCall;
    *surface = depthStencil_;
    if (!depthStencil_) return ErrorNotFound;
    depthStencil_->addRef();
    return Ok;
}

Result Device::colorFill(Surface* surface, const Rect* rect, Color color) {
    if (!usable()) return ErrorDeviceLost;
    if (!isColorTarget(surface)) return ErrorInvalidCall;
    backend_->fill(viewOf(surface), rect, color);
    return Ok;
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, int filter) {
    if (!usable()) return ErrorDeviceLost;
    if (!isColorTarget(source) || !isColorTarget(dest)) return ErrorInvalidCall;
    // A null rectangle means the whole surface. The two rectangles may differ in size, and any
    // filter other than FilterLinear copies without linear filtering.
    Rect from = sourceRect ? *sourceRect : Rect{0, 0, int(source->width()), int(source->height())};
    Rect to = destRect ? *destRect : Rect{0, 0, int(dest->width()), int(dest->height())};
    backend_->copy(viewOf(source), from, viewOf(dest), to, filter == FilterLinear);
    return Ok;
}

Result Device::updateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const window::Point* destPoint) {
    if (!usable()) return ErrorDeviceLost;
    // Formats must match because the pixels are moved as raw bytes, with one pixel size used for
    // both sides.
    if (!source || !dest || source->kind() != Surface::Kind::OffscreenPlain || source->format() != dest->format())
        return ErrorInvalidCall;
    if (dest->kind() != Surface::Kind::TextureLevel && dest->kind() != Surface::Kind::CubeFace) return ErrorInvalidCall;
    Rect from = sourceRect ? *sourceRect : Rect{0, 0, int(source->width()), int(source->height())};
    window::Point at = destPoint ? *destPoint : window::Point{0, 0};
    int w = from.right - from.left, h = from.bottom - from.top;
    // The source rectangle is checked first, so the width and height are positive in the later
    // tests. A block 32 wide placed at x 40 of a 64 wide level ends at 72 and is refused.
    if (!inside(from, source) || at.x < 0 || at.y < 0 || at.x + w > int(dest->width()) || at.y + h > int(dest->height()))
        return ErrorInvalidCall;
    unsigned bpp = formatBytesPerPixel(source->format());
    // Source rows are packed without padding. With a width of 100, 4 bytes per pixel, left 10 and
    // top 2, the first pixel lies at (2 * 100 + 10) * 4 = 840 bytes.
    const unsigned char* first = source->bytes() + (size_t(from.top) * source->width() + size_t(from.left)) * bpp;
    bool cube = dest->kind() == Surface::Kind::CubeFace;
    // The full source width is passed as the row length so that a narrower block can be read out
    // of wider rows.
    Result result = backend_->uploadTexture(dest->container()->handle(), cube ? TextureKind::Cube : TextureKind::Flat,
                                            dest->face(), dest->level(), source->format(), at.x, at.y, unsigned(w),
                                            unsigned(h), source->width(), first);
    // Returning here leaves the texture's own bytes untouched when the upload was refused.
    if (failed(result)) return result;
    // Keep the texture's own copy of its bytes in step where it has one.
    LockedRect locked;
    if (succeeded(dest->lockRect(&locked, nullptr, LockReadOnly))) {
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<unsigned char*>(locked.bits) + size_t(at.y + y) * locked.pitch + size_t(at.x) * bpp,
                        first + size_t(y) * source->width() * bpp, size_t(w) * bpp);
    }
    return Ok;
}

// The sizes must be equal because the backend gets only a pointer to the destination bytes, not
// their extent. The formats may differ: the destination's is passed along for the read.
Result Device::getRenderTargetData(Surface* renderTarget, Surface* dest) {
    if (!usable()) return ErrorDeviceLost;
    if (!isColorTarget(renderTarget) || !dest || dest->kind() != Surface::Kind::OffscreenPlain ||
        dest->width() != renderTarget->width() || dest->height() != renderTarget->height())
        return ErrorInvalidCall;
    return backend_->readTarget(viewOf(renderTarget), dest->format(), dest->bytes());
}

}  // namespace platform::gfx
