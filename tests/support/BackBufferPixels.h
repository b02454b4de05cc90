#pragma once
// The back buffer of the application's device, read back as ARGB words, rows top first.
#include <cstdint>
#include <vector>

std::vector<uint32_t> readApplicationBackBuffer();
