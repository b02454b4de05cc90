/*
 * Scrolls one image by lowering its matrix's vertical offset while adding up the distance
 * travelled; start() rewinds both, and draw() stops at the end distance.
 */
#include "graphics/camera/CreditsScroll.h"

#include "graphics/camera/OverlayPlacement.h"

CreditsScroll::CreditsScroll(platform::gfx::Texture* image, float W, float H) : credits(image) {
    matrixIdentity(&creditsStartMatrix);
    float w, h;
    if (overlayImageSize(image, w, h)) {
        scale = (W / 2) / w;
        // Centred across, its top edge on the screen's bottom edge.
        creditsStartMatrix = overlayTopLeftAt(scale, scale, (W - w * scale) / 2, H);
        // With H = 600 and a scaled height of 900 the travel is 1500, which brings the bottom edge
        // from 1500 to 0.
        creditsEnd = h * scale + H;
    }
    creditsMatrix = creditsStartMatrix;
    creditsSpeed = 0.15f * H;
}

void CreditsScroll::start() {
    on = true;
    creditsScrolled = 0;
    creditsMatrix = creditsStartMatrix;
}

void CreditsScroll::draw(float dt) {
    if (!on) return;
    if (creditsScrolled >= creditsEnd) {
        on = false;
        return;
    }
    creditsMatrix._42 -= dt * creditsSpeed;
    creditsScrolled += dt * creditsSpeed;
    drawOverlay(credits, creditsMatrix, 255);
}
