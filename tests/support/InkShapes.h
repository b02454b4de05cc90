#pragma once
// The shapes that text leaves in a picture (ARGB words, rows top first): the connected runs of
// "ink" pixels within a rectangle, with their bounds and the holes they enclose (the counter of
// an O or a D), as a reader's eye would pick out letters.
#include <cstdint>
#include <functional>
#include <vector>

struct PixelArea {
    int left, top, right, bottom;  // right and bottom excluded
};

struct InkShape {
    int left, top, right, bottom;  // inclusive
    int pixels;
    int holes;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    double middleX() const { return (left + right) / 2.0; }
    double middleY() const { return (top + bottom) / 2.0; }
};

// Perceived brightness of an ARGB word, 0..255.
int luminance(uint32_t colour);

// The 8-connected shapes of the pixels within the area for which `ink` holds, ordered by their
// left edge. A hole is a 4-connected region of other pixels that the shape encloses, of at
// least `smallestHole` pixels.
std::vector<InkShape> inkShapes(const std::vector<uint32_t>& pixels, int width, const PixelArea& area,
                                const std::function<bool(uint32_t)>& ink, int smallestHole = 2);

// The mean brightness of the pixels of a band `margin` wide round the shape's bounds, inside the
// picture: what the shape stands out from.
double surroundingLuminance(const std::vector<uint32_t>& pixels, int width, int height, const InkShape& shape,
                            int margin);
