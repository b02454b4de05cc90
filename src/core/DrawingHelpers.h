#pragma once
// Immediate drawing on the application's device: debug lines, the full-screen quad of the
// screen passes, a textured screen marker and screen text.
#include <LinearMath/btVector3.h>

#include <cstdint>

#include "platform/math/Math3D.h"

// One line in the current world, view and projection transforms, both ends in one colour.
void drawDebugLine(const Vector3& from, const Vector3& to, uint32_t colour);
void drawDebugLine(const btVector3& from, const btVector3& to, uint32_t colour);

// A pre-transformed quad over (0, 0)..(w, h) whose texture coordinates are moved by half a
// texel, so each pixel reads the texel under it.
void drawScreenQuad(float w, float h);

// The mesh "quadmesh" with a texture on stage 0, offset by (x, y) in normalised device
// coordinates under an orthographic view of half the screen size; leaves culling off.
void drawTexturedQuad(const char* texture, float x, float y, const Matrix* world);

// Formatted text (at most 1023 characters) with the application's small font, from (x, y).
void drawDebugText(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
