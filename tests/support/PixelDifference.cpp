/*
 * Compares only the three low bytes of each word, so alpha is ignored, and stops at the shorter
 * picture's end.
 */
#include "support/PixelDifference.h"

#include <cstdlib>

int changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int threshold) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > threshold) {
                ++n;
                break;
            }
    return n;
}
