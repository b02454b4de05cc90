#pragma once
// Whole numbers as decimal text.
#include <cstdint>
#include <string>

std::string int64ToString(int64_t value);
std::string intToString(int value);
