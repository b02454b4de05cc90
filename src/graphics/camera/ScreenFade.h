#pragma once
// The full-screen fade: the black image, or the loading-screen image, stretched over the whole
// screen with an alpha that rises by 100 per second toward 255 (fading to black takes 2.55 s) or
// falls by 200 per second toward 0 (fading in from black takes 1.275 s).
#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

class ScreenFade {
public:
    ScreenFade(platform::gfx::Texture* blackPixel, platform::gfx::Texture* loadingScreen, float W, float H);

    // Fully black (or fully the loading image) at once, or clear at once.
    void setInstant(bool black);
    void toggleToBlack() { fadeToBlack = !fadeToBlack; }
    // The overlay shows the loading-screen image instead of the black one.
    void setLoadingScreen(bool show);
    // One rendered frame dt seconds after the last: the alpha moves, then the overlay is drawn
    // (not once the alpha has fallen below 0).
    void draw(float dt);

    platform::gfx::Texture* blackPixel;
    platform::gfx::Texture* loadingScreen;
    Matrix blackMatrix;
    Matrix loadingMatrix;
    bool fadeToBlack = false;
    platform::gfx::Texture* overlayImage;
    Matrix overlayMatrix;
    float fadeAlpha = 0;
};
