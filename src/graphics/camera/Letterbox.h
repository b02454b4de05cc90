#pragma once
// The cinematic letterbox: two black bars of a quarter of the screen's height that slide in
// from above and below until each covers an eighth of the screen, and slide out again. Each
// bar's vertical offset eases toward its goal once per rendered frame (40 % of the way).
#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

class Letterbox {
public:
    // The bars start at their hidden places, just off the screen of width W and height H.
    Letterbox(platform::gfx::Texture* blackPixel, float W, float H);

    void toggle() { shown = !shown; }
    // One rendered frame: the bars move, then are drawn, unless both stand hidden.
    void draw();

    float topOffset() const { return topBarMatrix._42; }
    float bottomOffset() const { return bottomBarMatrix._42; }

    platform::gfx::Texture* blackPixel;
    bool shown = false;
    // The rails leave a locked letterbox as it is.
    bool locked = false;
    Matrix topBarMatrix;
    Matrix bottomBarMatrix;
    float topBarShown = 0, bottomBarShown = 0, topBarHidden = 0, bottomBarHidden = 0;
};
