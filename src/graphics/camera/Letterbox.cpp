/*
 * Slides two bars by easing the vertical offsets of their matrices toward goals picked from the
 * shown flag on each draw, so a toggle halfway turns them round from where they are.
 */
#include "graphics/camera/Letterbox.h"

#include "graphics/camera/OverlayPlacement.h"

namespace {

// With H = 600 the top bar goes from -150 toward -75: the first frame gives -30 - 90 = -120.
float ease(float y, float goal) { return y == goal ? goal : goal * 0.4f + y * 0.6f; }

}  // namespace

Letterbox::Letterbox(platform::gfx::Texture* image, float W, float H) : blackPixel(image) {
    topBarHidden = -H / 4;
    topBarShown = -H / 8;
    bottomBarHidden = H;
    bottomBarShown = 7 * H / 8;
    float w = 1, h = 1;
    // A size of 1 by 1 keeps the divisions below valid without an image.
    if (!overlayImageSize(image, w, h)) w = h = 1;
    topBarMatrix = overlayTopLeftAt(W / w, (H / 4) / h, 0, topBarHidden);
    bottomBarMatrix = overlayTopLeftAt(W / w, (H / 4) / h, 0, bottomBarHidden);
}

void Letterbox::draw() {
    const float topGoal = shown ? topBarShown : topBarHidden;
    const float bottomGoal = shown ? bottomBarShown : bottomBarHidden;
    if (!shown && topBarMatrix._42 == topBarHidden && bottomBarMatrix._42 == bottomBarHidden) return;
    topBarMatrix._42 = ease(topBarMatrix._42, topGoal);
    bottomBarMatrix._42 = ease(bottomBarMatrix._42, bottomGoal);
    drawOverlay(blackPixel, topBarMatrix, 255);
    drawOverlay(blackPixel, bottomBarMatrix, 255);
}
