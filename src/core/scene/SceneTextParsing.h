#pragma once
// The numbers written as text in level files.
//
// A number that a float cannot hold (one that overflows, such as 1e39) or that is not finite
// ("nan", "inf") is refused: the helper says so on the debugger output, naming the file, line and
// level element being read (LevelDamage.h), and answers as described, so that the element keeps
// its default. A level element that reads its numbers through these helpers needs no check of
// its own.
#include <string>

struct Matrix;
struct Vector3;

// Reads up to 12 numbers, three per row, into rows 0 to 3 of m (m[0][0], m[0][1], m[0][2],
// m[1][0], ... m[3][2]); the fourth column becomes 0, 0, 0, 1 and values not given are 0.
// Returns how many numbers were read; -1 for a refused text, which leaves m as it was.
int parseMatrix(const std::string& text, Matrix& m);
// The number at the start of the text, or `fallback` when the text is not a number or is refused.
float parseFloat(const std::string& text, float fallback = 0.0f);
// Up to `count` numbers (at most 16) from the start of the text into values; returns how many
// were read, or -1 for a refused text, which leaves values as they were.
int parseFloats(const std::string& text, float* values, int count);
// Up to three numbers into x, y and z, read as parseMatrix reads its first row (values not given
// are 0). Returns how many were read, or -1 for a refused text, which leaves v as it was.
int parseVector3(const std::string& text, Vector3& v);
// A level file's placement (a row-vector matrix: side, up, front, position) in the layout an
// entity's transform keeps: the rotation rows of the physics transform (the transpose of the
// placement's 3 x 3) with fourth column 0, then the position with 1.
Matrix placementToTransformLayout(const Matrix& placement);
