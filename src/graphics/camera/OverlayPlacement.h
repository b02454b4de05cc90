#pragma once
// Placing the 2D overlay images: a transform applied to the image's pixel rectangle (origin at
// its top-left corner, y downward), built as a move to the image's centre, a scaling and a move
// to the screen point; and the white colour whose alpha byte fades an image.
#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

// The level-0 size of the image; false (size 0) for no image or an empty one.
bool overlayImageSize(platform::gfx::Texture* image, float& width, float& height);

// The image of that size scaled, its centre at (x, y).
Matrix overlayCentredAt(float width, float height, float scaleX, float scaleY, float x, float y);
// The image scaled, its top-left corner at (x, y).
Matrix overlayTopLeftAt(float scaleX, float scaleY, float x, float y);

// White with the alpha (0..255).
platform::gfx::Color overlayColour(int alpha);

// Draws the image through the renderer's sprite; nothing for no image.
void drawOverlay(platform::gfx::Texture* image, const Matrix& placement, int alpha);
