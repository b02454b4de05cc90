/*
 * Shared helpers for the 2D overlays: callers read an image's size, build a placement matrix from
 * it once, then pass that matrix with an alpha to drawOverlay on each frame.
 */
#include "graphics/camera/OverlayPlacement.h"

#include <algorithm>

#include "graphics/render/RendererSystem.h"

bool overlayImageSize(platform::gfx::Texture* image, float& width, float& height) {
    width = height = 0;
    if (!image) return false;
    platform::gfx::SurfaceDesc desc;
    if (platform::gfx::failed(image->getLevelDesc(0, &desc))) return false;
    width = float(desc.width);
    height = float(desc.height);
    return width > 0 && height > 0;
}

Matrix overlayCentredAt(float width, float height, float scaleX, float scaleY, float x, float y) {
    Matrix toCentre, scale, toScreen;
    matrixTranslation(&toCentre, -width / 2, -height / 2, 0);
    matrixScaling(&scale, scaleX, scaleY, 1);
    matrixTranslation(&toScreen, x, y, 0);
    // Applied left to right. For a 200 by 100 image at scale 2 and (400, 300), the corner (0, 0)
    // goes to (-100, -50), (-200, -100) and then (200, 200).
    return toCentre * scale * toScreen;
}

Matrix overlayTopLeftAt(float scaleX, float scaleY, float x, float y) {
    Matrix scale, toScreen;
    matrixScaling(&scale, scaleX, scaleY, 1);
    matrixTranslation(&toScreen, x, y, 0);
    return scale * toScreen;
}

platform::gfx::Color overlayColour(int alpha) {
    // Clamped before the shift, since 256 would otherwise wrap to an alpha byte of 0. An alpha of
    // 128 gives 0x80FFFFFF.
    return platform::gfx::Color(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu;
}

void drawOverlay(platform::gfx::Texture* image, const Matrix& placement, int alpha) {
    if (!image) return;
    RendererSystem::getInstance().drawSprite(image, &placement, overlayColour(alpha));
}
