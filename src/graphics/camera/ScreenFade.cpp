/*
 * Fades a full-screen overlay by moving one alpha up or down per frame. Direction, alpha and the
 * overlay image are separate state, so each can change in mid-fade without disturbing the others.
 */
#include "graphics/camera/ScreenFade.h"

#include <algorithm>

#include "graphics/camera/OverlayPlacement.h"

namespace {

// The image stretched over the screen; the identity for no image (nothing is drawn then).
Matrix overScreen(platform::gfx::Texture* image, float W, float H) {
    float w, h;
    Matrix placement;
    if (!overlayImageSize(image, w, h)) return *matrixIdentity(&placement);
    return overlayCentredAt(w, h, W / w, H / h, W / 2, H / 2);
}

}  // namespace

// overlayMatrix copies blackMatrix, so blackMatrix must stay declared before it in the class:
// members are initialised in declaration order.
ScreenFade::ScreenFade(platform::gfx::Texture* black, platform::gfx::Texture* loading, float W, float H)
    : blackPixel(black),
      loadingScreen(loading),
      blackMatrix(overScreen(black, W, H)),
      loadingMatrix(overScreen(loading, W, H)),
      overlayImage(black),
      overlayMatrix(blackMatrix) {}

void ScreenFade::setInstant(bool black) {
    // The direction is set along with the alpha; otherwise the next draw could start fading away
    // from the state just set.
    fadeAlpha = black ? 255.0f : 0.0f;
    fadeToBlack = black;
}

void ScreenFade::setLoadingScreen(bool show) {
    overlayImage = show ? loadingScreen : blackPixel;
    overlayMatrix = show ? loadingMatrix : blackMatrix;
}

void ScreenFade::draw(float dt) {
    if (fadeToBlack) {
        fadeAlpha = std::min(fadeAlpha + dt * 100.0f, 255.0f);
    } else {
        fadeAlpha -= dt * 200.0f;
        if (fadeAlpha < 0) {
            fadeAlpha = 0;
            return;
        }
    }
    drawOverlay(overlayImage, overlayMatrix, int(fadeAlpha));
}
