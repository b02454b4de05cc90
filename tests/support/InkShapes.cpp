/*
 * Turns part of a picture into letter-like shapes: the ink test makes a 0/1 grid of the area, a
 * flood fill groups the marked cells, and each group gets its bounds and hole count. The same
 * fill, run over the empty cells of one shape's own grid, finds the holes. Bounds stay relative to
 * the area until the holes are counted, then move to picture coordinates.
 */
#include "support/InkShapes.h"

#include <algorithm>

int luminance(uint32_t colour) {
    const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
    // The weights sum to 1000, so white gives 255 and pure green 255 * 587 / 1000 = 149, the
    // fraction dropped.
    return (r * 299 + g * 587 + b * 114) / 1000;
}

namespace {

// Regions of the cells marked `value` in a grid, 4- or 8-connected, each as its list of cells.
std::vector<std::vector<int>> regions(const std::vector<int>& grid, int w, int h, int value, bool diagonal) {
    std::vector<std::vector<int>> found;
    std::vector<char> seen(grid.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < int(grid.size()); ++start) {
        if (grid[size_t(start)] != value || seen[size_t(start)]) continue;
        std::vector<int> cells;
        stack.assign(1, start);
        // Marked when pushed, not when popped: otherwise a cell reached from several neighbours
        // would be stacked more than once and inflate the shape's pixel count.
        seen[size_t(start)] = 1;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            cells.push_back(cell);
            const int x = cell % w, y = cell / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    // Without this, a step right from x = w - 1 would land on the first cell of
                    // the next row.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int next = ny * w + nx;
                    if (grid[size_t(next)] == value && !seen[size_t(next)]) {
                        seen[size_t(next)] = 1;
                        stack.push_back(next);
                    }
                }
        }
        found.push_back(std::move(cells));
    }
    return found;
}

// The holes of one shape: in its bounds grown by a pixel, the regions of other pixels that do
// not reach the edge.
int holesOf(const std::vector<int>& cells, int areaWidth, const InkShape& shape, int smallestHole) {
    const int w = shape.width() + 2, h = shape.height() + 2;
    std::vector<int> grid(size_t(w) * size_t(h), 0);
    for (int cell : cells) {
        // Shifted so that the shape starts at 1 with a ring of empty cells round it: with left 5,
        // x = 5 becomes 5 - 4 = 1. The ring joins everything outside the shape into one region.
        const int x = cell % areaWidth - (shape.left - 1), y = cell / areaWidth - (shape.top - 1);
        grid[size_t(y * w + x)] = 1;
    }
    int holes = 0;
    // Only this shape's cells are 1, so other ink within its bounds counts as background. Joining
    // by sides alone keeps a hole closed where the outline is linked only diagonally.
    for (const std::vector<int>& region : regions(grid, w, h, 0, false)) {
        const bool open = std::any_of(region.begin(), region.end(), [&](int c) {
            const int x = c % w, y = c / w;
            return x == 0 || y == 0 || x == w - 1 || y == h - 1;
        });
        if (!open && int(region.size()) >= smallestHole) ++holes;
    }
    return holes;
}

}  // namespace

std::vector<InkShape> inkShapes(const std::vector<uint32_t>& pixels, int width, const PixelArea& area,
                                const std::function<bool(uint32_t)>& ink, int smallestHole) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::vector<InkShape> shapes;
    if (w <= 0 || h <= 0) return shapes;
    std::vector<int> grid(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grid[size_t(y * w + x)] = ink(pixels[size_t(area.top + y) * size_t(width) + size_t(area.left + x)]) ? 1 : 0;
    for (const std::vector<int>& cells : regions(grid, w, h, 1, true)) {
        InkShape shape{w, h, -1, -1, int(cells.size()), 0};
        for (int cell : cells) {
            const int x = cell % w, y = cell / w;
            shape.left = std::min(shape.left, x);
            shape.right = std::max(shape.right, x);
            shape.top = std::min(shape.top, y);
            shape.bottom = std::max(shape.bottom, y);
        }
        // Must come before the shift below, as the cells are still relative to the area.
        shape.holes = holesOf(cells, w, shape, smallestHole);
        shape.left += area.left;
        shape.right += area.left;
        shape.top += area.top;
        shape.bottom += area.top;
        shapes.push_back(shape);
    }
    std::sort(shapes.begin(), shapes.end(), [](const InkShape& a, const InkShape& b) { return a.left < b.left; });
    return shapes;
}

double surroundingLuminance(const std::vector<uint32_t>& pixels, int width, int height, const InkShape& shape,
                            int margin) {
    double sum = 0;
    int count = 0;
    for (int y = shape.top - margin; y <= shape.bottom + margin; ++y)
        for (int x = shape.left - margin; x <= shape.right + margin; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            // Skips the whole rectangle, holes included: a 3 x 3 shape with margin 1 leaves 25 - 9
            // = 16 pixels.
            if (x >= shape.left && x <= shape.right && y >= shape.top && y <= shape.bottom) continue;
            sum += luminance(pixels[size_t(y) * size_t(width) + size_t(x)]);
            ++count;
        }
    return count ? sum / count : 0;
}
