#pragma once
// The building blocks of the level textures: tileable noise, cell patterns and colours, and the
// step from painted pixels to a DDS image with its mip chain. Everything is a pure function of
// its arguments, so the same call paints the same pixels on every machine.
#include <cstdint>
#include <functional>

#include "platform/gfx/DdsImage.h"

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

Colour mix(Colour a, Colour b, float t);
Colour scaled(Colour c, float s);
uint32_t toArgb(Colour c);

// A hash of integer coordinates and a seed, in 0..1.
float hash01(int x, int y, uint32_t seed);
// Smooth value noise in 0..1 over texture coordinates u, v in 0..1, repeating every `period`
// lattice cells so the texture tiles.
float valueNoise(float u, float v, int period, uint32_t seed);
// Octaves of value noise, each twice as fine and half as strong; 0..1.
float fractalNoise(float u, float v, int period, int octaves, uint32_t seed);

// The nearest and second-nearest feature points of a tileable grid of `cells` x `cells` cells,
// one random point per cell: distances (in cell units) and the nearest cell's own random value.
struct CellSample {
    float nearest = 0, second = 0;
    float cellValue = 0;
};
CellSample cellPattern(float u, float v, int cells, uint32_t seed);

// Paints a width x height image from a function of texel centre (u, v in 0..1).
using Painter = std::function<Colour(float u, float v)>;
// Paints and adds every mip level, each the average of 2 x 2 texels of the one above.
platform::gfx::DdsImage paintTexture(unsigned width, unsigned height, const Painter& paint);
// A normal map from a height field (0..1, tiling): x to the right, y up the texture, z out;
// `strength` scales the slopes.
platform::gfx::DdsImage paintNormalMap(unsigned size, const std::function<float(float u, float v)>& height, float strength);
