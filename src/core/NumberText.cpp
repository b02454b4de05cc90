/*
 * Formats whole numbers through one 64-bit path, where PRId64 supplies the length modifier that
 * matches int64_t on each platform.
 */
#include "core/NumberText.h"

#include <cinttypes>
#include <cstdio>

std::string int64ToString(int64_t value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    return buffer;
}

std::string intToString(int value) { return int64ToString(static_cast<int64_t>(value)); }
