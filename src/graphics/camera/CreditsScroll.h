#pragma once
// The credits: an image half the screen wide that scrolls up once from below the screen until
// its bottom edge has left the top, at 0.15 screen heights per second.
#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

class CreditsScroll {
public:
    CreditsScroll(platform::gfx::Texture* credits, float W, float H);

    // From the bottom again, also during a scroll.
    void start();
    // One rendered frame dt seconds after the last.
    void draw(float dt);

    platform::gfx::Texture* credits;
    // (W / 2) / image width: the credits' scale, which the subtitles share; 0 without an image.
    float scale = 0;
    bool on = false;
    Matrix creditsMatrix;
    Matrix creditsStartMatrix;
    float creditsScrolled = 0;
    float creditsEnd = 0;
    float creditsSpeed = 0;
};
