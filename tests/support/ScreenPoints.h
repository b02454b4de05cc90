#pragma once
// Where the game's active camera shows a world point in a frame, and how bright a frame (ARGB
// words, rows top first) is round a pixel.
#include <cstdint>
#include <vector>

#include "platform/math/Vectors.h"

struct Matrix;

// Where the view-projection puts the point on a screen of that size: its column and its row from
// the top, in pixels, on the screen or off it. False when the point lies behind the eye.
bool screenPosition(const Vector3& point, const Matrix& viewProjection, int width, int height, int& column, int& row);

// The index (row x width + column) of the pixel that shows the point through the active camera,
// or -1 when the point is behind the camera or off the screen.
long pixelShowing(const Vector3& point, int width, int height);

// The summed red, green and blue of the square of pixels of the given half size round a pixel,
// as far as it lies inside the picture.
long brightnessAround(const std::vector<uint32_t>& pixels, int width, int height, long centre, int half);
