/*
 * Mixes colours into packed ARGB pixels and turns a finished canvas into a DDS file. Coverage
 * gathered in a Mask can be blurred and then laid over a canvas in one colour, through the same
 * blend that single pixels use. Canvas and Mask both ignore writes outside their area, so callers
 * may draw past the edges.
 */
#include "text_images/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/gfx/DdsImage.h"

void Canvas::blend(int x, int y, uint32_t colour, float coverage) {
    if (x < 0 || y < 0 || x >= int(width) || y >= int(height) || coverage <= 0) return;
    coverage = std::min(coverage, 1.0f);
    uint32_t& p = pixels[size_t(y) * width + size_t(x)];
    auto channel = [](uint32_t c, int shift) { return float((c >> shift) & 0xFF); };
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // A quarter coverage of white over black gives 63.75, rounded to 64. The colour's own
        // alpha does not weigh in here; it only counts towards the alpha below.
        const float v = channel(p, shift) * (1 - coverage) + channel(colour, shift) * coverage;
        out |= uint32_t(std::lround(v)) << shift;
    }
    const float a = std::max(channel(p, 24), channel(colour, 24) * coverage);
    p = out | uint32_t(std::lround(a)) << 24;
}

float Mask::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= int(width) || y >= int(height)) return 0.0f;
    return cover[size_t(y) * width + size_t(x)];
}

void Mask::add(int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= int(width) || y >= int(height)) return;
    float& c = cover[size_t(y) * width + size_t(x)];
    // Overlapping marks add up but stop at full coverage.
    c = std::min(1.0f, c + coverage);
}

Mask Mask::blurred(int radius) const {
    Mask out = *this;
    if (radius <= 0) return out;
    std::vector<float> line;
    for (int pass = 0; pass < 3; ++pass)
        for (int direction = 0; direction < 2; ++direction) {
            const int along = direction == 0 ? int(width) : int(height);
            const int across = direction == 0 ? int(height) : int(width);
            for (int j = 0; j < across; ++j) {
                // The line is copied out first because the results overwrite cells that the window
                // still has to read.
                line.assign(size_t(along), 0.0f);
                for (int i = 0; i < along; ++i) line[size_t(i)] = direction == 0 ? out.at(i, j) : out.at(j, i);
                float sum = 0;
                for (int i = -radius; i <= radius; ++i) sum += i >= 0 && i < along ? line[size_t(i)] : 0.0f;
                for (int i = 0; i < along; ++i) {
                    // The divisor stays the full window even at the border, so what lies outside
                    // counts as 0 and coverage fades there. With radius 2, a lone 1 becomes 0.2
                    // over five cells in one pass.
                    const float value = sum / float(2 * radius + 1);
                    size_t index = direction == 0 ? size_t(j) * width + size_t(i) : size_t(i) * width + size_t(j);
                    out.cover[index] = value;
                    // Sliding the sum by one cell out and one in keeps the cost per pixel the same
                    // for any radius.
                    const int leaving = i - radius, entering = i + radius + 1;
                    if (leaving >= 0) sum -= line[size_t(leaving)];
                    if (entering < along) sum += line[size_t(entering)];
                }
            }
        }
    return out;
}

void layMask(Canvas& canvas, const Mask& mask, uint32_t colour, float strength) {
    for (unsigned y = 0; y < canvas.height; ++y)
        for (unsigned x = 0; x < canvas.width; ++x)
            canvas.blend(int(x), int(y), colour, std::min(1.0f, mask.at(int(x), int(y)) * strength));
}

bool writeCanvas(const std::filesystem::path& path, const Canvas& canvas) {
    platform::gfx::DdsImage image;
    image.width = canvas.width;
    image.height = canvas.height;
    image.faces = 1;
    image.levels = 1;
    image.pixels.push_back(canvas.pixels);
    const std::vector<unsigned char> bytes = platform::gfx::encodeDds(image);
    // An output stream does not create missing folders, so they are made before it opens.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}
