#pragma once
// How two pictures of one size (ARGB words) differ, pixel by pixel.
#include <cstdint>
#include <vector>

// Pixels whose red, green or blue differs by more than `threshold` between the two pictures.
int changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int threshold);
