/*
 * Fades a logo in and out by frame count while a second image pulses by the clock. The placements
 * are fixed in the constructor; draw() moves the logo's alpha and derives the other image's alpha
 * from it, so both vanish together.
 */
#include "graphics/camera/TitleLogo.h"

#include <algorithm>
#include <cmath>

#include "graphics/camera/OverlayPlacement.h"

TitleLogo::TitleLogo(platform::gfx::Texture* logoImage, platform::gfx::Texture* pressEnterImage, float W, float H)
    : logo(logoImage), pressEnter(pressEnterImage) {
    float w, h;
    matrixIdentity(&logoMatrix);
    matrixIdentity(&pressEnterMatrix);
    // The logo 0.6 H tall centred at (W/2, 0.35 H); press enter 0.3 W wide at (W/2, 0.775 H).
    if (overlayImageSize(logo, w, h)) logoMatrix = overlayCentredAt(w, h, 0.6f * H / h, 0.6f * H / h, W / 2, 0.35f * H);
    if (overlayImageSize(pressEnter, w, h))
        pressEnterMatrix = overlayCentredAt(w, h, 0.3f * W / w, 0.3f * W / w, W / 2, 0.775f * H);
}

// At 0 ms the sine is 0, so an alpha of 255 gives 127.5, truncated to 127.
int TitleLogo::pressEnterAlpha(int alpha, uint32_t milliseconds) {
    return int(double(alpha) * (std::sin(double(milliseconds) * 0.002) + 1.0) / 2.0);
}

void TitleLogo::draw(uint32_t milliseconds) {
    if (shown) {
        logoAlpha = std::min(logoAlpha + 10, 255);
    } else {
        logoAlpha -= 10;
        // From 255 the 25th frame leaves 5; the 26th reaches -5, is reset to 0 and draws nothing.
        if (logoAlpha < 0) {
            logoAlpha = 0;
            return;
        }
    }
    drawOverlay(logo, logoMatrix, logoAlpha);
    drawOverlay(pressEnter, pressEnterMatrix, pressEnterAlpha(logoAlpha, milliseconds));
}
