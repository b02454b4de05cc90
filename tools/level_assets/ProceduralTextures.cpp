/*
 * Computes textures from arithmetic alone: a hash of lattice coordinates feeds smooth noise and
 * cell patterns, and a painter function turns such values into colours texel by texel.
 * paintTexture() samples the painter at texel centres, packs the colours and builds the mip chain;
 * paintNormalMap() runs through it as well, with a painter that reads slopes from a height grid.
 * Tiling rests on wrap(), which folds lattice and texel positions back into one period before they
 * are looked up.
 */
#include "level_assets/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace gfx = platform::gfx;

// t is not clamped, so values outside 0..1 run past the two colours; alpha is blended as well.
Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Alpha stays as it is. Channels may pass 1 here, since toArgb() clamps them.
Colour scaled(Colour c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

uint32_t toArgb(Colour c) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

float hash01(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow by definition, so negative coordinates and large
    // products are well defined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly; both 0 and 1 can occur.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

namespace {

// The % operator keeps the sign of i, so the second step brings negatives back: wrap(-1, 8) is 7.
// The period must be positive.
int wrap(int i, int period) { return ((i % period) + period) % period; }
// Flat at 0 and 1, so the noise shows no creases along lattice lines.
float smooth(float t) { return t * t * (3 - 2 * t); }

}  // namespace

// Blends the hashes of the four surrounding lattice corners. With period 4, u = 0.3 lies at x =
// 1.2, between columns 1 and 2; u = 0.9 lies between column 3 and column 4, which wraps to 0, so
// the right edge meets the left.
float valueNoise(float u, float v, int period, uint32_t seed) {
    float x = u * float(period), y = v * float(period);
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = smooth(x - float(ix)), fy = smooth(y - float(iy));
    auto corner = [&](int dx, int dy) { return hash01(wrap(ix + dx, period), wrap(iy + dy, period), seed); };
    float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * fx;
    float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

// Doubling the period keeps it whole, so each octave still tiles, and the changed seed keeps
// octaves from repeating one another. At least one octave is needed, because the sum is divided by
// the total weight, 1.75 for three.
float fractalNoise(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += valueNoise(u, v, period << octave, seed + uint32_t(octave) * 7919u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

// Searches the sample's own cell and its eight neighbours, as the nearest point may lie across a
// border. The difference between second and nearest falls to 0 where two cells meet.
CellSample cellPattern(float u, float v, int cells, uint32_t seed) {
    float x = u * float(cells), y = v * float(cells);
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    CellSample sample;
    sample.nearest = sample.second = 1e9f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = ix + dx, cy = iy + dy;
            int wx = wrap(cx, cells), wy = wrap(cy, cells);
            // The hash takes the wrapped cell but the position the unwrapped one, so a neighbour
            // beyond the edge has its twin's point at the right distance. Points stay between 0.15
            // and 0.85 of their cell.
            float px = float(cx) + 0.15f + 0.7f * hash01(wx, wy, seed);
            float py = float(cy) + 0.15f + 0.7f * hash01(wx, wy, seed + 1);
            float distance = std::hypot(px - x, py - y);
            if (distance < sample.nearest) {
                // The old nearest must move to second before it is overwritten.
                sample.second = sample.nearest;
                sample.nearest = distance;
                sample.cellValue = hash01(wx, wy, seed + 2);
            } else if (distance < sample.second) {
                sample.second = distance;
            }
        }
    return sample;
}

namespace {

// Each level the average of 2 x 2 texels of the level above, channel by channel.
void addMipLevels(gfx::DdsImage& image) {
    // Expects the painted level to be in place and goes on until both sides are 1.
    while (image.levelWidth(image.levels - 1) > 1 || image.levelHeight(image.levels - 1) > 1) {
        // Refers into image.pixels, so it must not be used after the push_back below, which may
        // move the levels.
        const std::vector<uint32_t>& above = image.pixels.back();
        unsigned aw = image.levelWidth(image.levels - 1), ah = image.levelHeight(image.levels - 1);
        unsigned w = image.levelWidth(image.levels), h = image.levelHeight(image.levels);
        std::vector<uint32_t> level(size_t(w) * h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x) {
                uint32_t sums[4] = {};
                for (unsigned k = 0; k < 4; ++k) {
                    // The clamp matters once one side is down to 1 texel: that row or column is
                    // then read twice.
                    unsigned sx = std::min(aw - 1, x * 2 + (k & 1)), sy = std::min(ah - 1, y * 2 + (k >> 1));
                    uint32_t texel = above[size_t(sy) * aw + sx];
                    for (unsigned c = 0; c < 4; ++c) sums[c] += (texel >> (8 * c)) & 0xFF;
                }
                uint32_t out = 0;
                // Adding 2 before dividing by 4 rounds to nearest; truncating would darken each
                // level a little more.
                for (unsigned c = 0; c < 4; ++c) out |= ((sums[c] + 2) / 4) << (8 * c);
                level[size_t(y) * w + x] = out;
            }
        image.pixels.push_back(std::move(level));
        ++image.levels;
    }
}

}  // namespace

gfx::DdsImage paintTexture(unsigned width, unsigned height, const Painter& paint) {
    gfx::DdsImage image;
    image.width = width;
    image.height = height;
    image.faces = 1;
    image.levels = 1;
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = toArgb(paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height)));
    image.pixels.push_back(std::move(pixels));
    addMipLevels(image);
    return image;
}

gfx::DdsImage paintNormalMap(unsigned size, const std::function<float(float, float)>& height, float strength) {
    // Heights are sampled once into a grid, so the height function runs once per texel although
    // each texel reads four neighbours.
    std::vector<float> heights(size_t(size) * size);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
            heights[size_t(y) * size + x] = height((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
    auto h = [&](int x, int y) { return heights[size_t(wrap(y, int(size))) * size + size_t(wrap(x, int(size)))]; };
    return paintTexture(size, size, [&](float u, float v) {
        // Recovers the texel from its centre: (x + 0.5) / size times size truncates back to x.
        int x = int(u * float(size)), y = int(v * float(size));
        // Rows run down the texture, so "up the texture" is toward the row above.
        float dx = (h(x + 1, y) - h(x - 1, y)) * strength, dy = (h(x, y - 1) - h(x, y + 1)) * strength;
        // The normal leans away from rising ground. The differences span two texels and are not
        // divided by that distance, so the same strength gives flatter slopes at a larger size.
        // Level ground gives (0, 0, 1), stored as 128, 128, 255.
        float nx = -dx, ny = -dy, nz = 1;
        float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        return Colour{nx / length * 0.5f + 0.5f, ny / length * 0.5f + 0.5f, nz / length * 0.5f + 0.5f, 1};
    });
}
