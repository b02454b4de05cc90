#pragma once
// An ARGB canvas for the data tools' pictures, rows top first, and its writing as a DDS file.
#include <cstdint>
#include <filesystem>
#include <vector>

struct Canvas {
    unsigned width, height;
    std::vector<uint32_t> pixels;
    Canvas(unsigned w, unsigned h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}

    // Lays the colour over the pixel with the given coverage (0..1), keeping the larger alpha.
    void blend(int x, int y, uint32_t colour, float coverage);
};

// A coverage mask of the canvas's size, 0..1 per pixel: where text or a mark lies.
struct Mask {
    unsigned width, height;
    std::vector<float> cover;
    Mask(unsigned w, unsigned h) : width(w), height(h), cover(size_t(w) * h, 0.0f) {}
    float at(int x, int y) const;
    void add(int x, int y, float coverage);
    // Spread out by about `radius` pixels on every side (three box blurs).
    Mask blurred(int radius) const;
};

// Lays the colour over every pixel of the canvas by the mask times `strength` (at most 1).
void layMask(Canvas& canvas, const Mask& mask, uint32_t colour, float strength);

// Writes the canvas as one uncompressed level; false when the file cannot be written.
bool writeCanvas(const std::filesystem::path& path, const Canvas& canvas);
