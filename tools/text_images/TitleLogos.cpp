/*
 * Paints three pictures, each on a fresh Canvas returned by value, with no state shared between
 * calls. Text is fitted to a width first, since the baseline and the drawing depend on the size
 * found. A line's tracking must be the same in fitting and drawing, or it may miss its width.
 */
#include "text_images/TitleLogos.h"

#include <cmath>

#include "text_images/TextSetter.h"

namespace {

constexpr uint32_t moonlight = 0xFFEDE6FFu, night = 0xFF0B0914u;

}  // namespace

Canvas titleLogo() {
    Canvas canvas(512, 256, 0x00000000u);
    TextSetter serif("LiberationSerif-Bold.ttf");
    const char* const name = "DUSKWEND";
    // Letters spaced apart so that each stands on its own, the name nearly as wide as the picture.
    const float tracking = 0.08f;
    const int size = serif.fittingSize(name, 468, 160, tracking);
    // Centres the capitals vertically: a cap height of 100 puts the baseline at 128 + 50 = 178, so
    // they span 78 to 178.
    const int baseline = int(canvas.height) / 2 + serif.capHeight(size) / 2;
    Mask letters(canvas.width, canvas.height);
    serif.cover(letters, name, size, baseline, tracking);
    // The glow goes down first, or it would darken the pale letters.
    layMask(canvas, letters.blurred(9), night, 3.0f);
    serif.draw(canvas, name, size, baseline, moonlight, 3, night, tracking);
    return canvas;
}

Canvas pressEnterLine() {
    Canvas canvas(512, 112, 0x00000000u);
    TextSetter sans;
    const char* const words = "Press Enter";
    const int size = sans.fittingSize(words, 440, 96);
    const int baseline = int(canvas.height) / 2 + sans.capHeight(size) / 2;
    sans.draw(canvas, words, size, baseline, 0xFFFFFFFFu, 3, 0xFF101010u);
    return canvas;
}

Canvas studioLogo() {
    Canvas canvas(512, 384, 0xFF000000u);
    // The mark at the middle: a disc inside a ring, edges smoothed over about a pixel.
    const float cx = 256, cy = 192, disc = 40, ring = 70, band = 6;
    for (unsigned y = 0; y < canvas.height; ++y)
        for (unsigned x = 0; x < canvas.width; ++x) {
            const float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            const float inDisc = std::fmin(std::fmax(disc + 0.5f - r, 0.0f), 1.0f);
            // Here band is half the ring's width: coverage is full to r = 75.5 and gone at 76.5.
            const float inRing = std::fmin(std::fmax(band + 0.5f - std::fabs(r - ring), 0.0f), 1.0f);
            canvas.blend(int(x), int(y), 0xFFFFFFFFu, std::fmax(inDisc, inRing));
        }
    TextSetter sans;
    const char* const studio = "DUSKWEND TEAM";
    const float tracking = 0.2f;
    const int size = sans.fittingSize(studio, 400, 36, tracking);
    // Zero outline; both zeros are only there to reach tracking.
    sans.draw(canvas, studio, size, 330, 0xFFD8D8E0u, 0, 0, tracking);
    return canvas;
}
