#pragma once
// The title logo over the game, with the pulsing press-enter image below it. The logo's alpha
// steps by 10 per rendered frame (26 frames to appear or vanish); the press-enter image pulses
// with the multimedia timer (about 3.14 s a pulse) and never exceeds the logo's alpha.
#include <cstdint>

#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

class TitleLogo {
public:
    TitleLogo(platform::gfx::Texture* logo, platform::gfx::Texture* pressEnter, float W, float H);

    // One rendered frame at the timer's milliseconds.
    void draw(uint32_t milliseconds);
    // logoAlpha * (sin(t * 0.002) + 1) / 2, truncated.
    static int pressEnterAlpha(int logoAlpha, uint32_t milliseconds);

    platform::gfx::Texture* logo;
    platform::gfx::Texture* pressEnter;
    Matrix logoMatrix;
    Matrix pressEnterMatrix;
    bool shown = false;
    int logoAlpha = 0;
};
