#pragma once
// The numbers written as text in level files.
#include <string>

struct Matrix;
struct Vector3;

// Reads up to 12 numbers, three per row, into rows 0 to 3 of m (m[0][0], m[0][1], m[0][2],
// m[1][0], ... m[3][2]); the fourth column becomes 0, 0, 0, 1 and values not given are 0.
// Returns how many numbers were read.
int parseMatrix(const std::string& text, Matrix& m);
// The number at the start of the text, or 0 when the text is not a number.
float parseFloat(const std::string& text);
// Up to three numbers into x, y and z, read as parseMatrix reads its first row (values not given
// are 0). Returns how many were read.
int parseVector3(const std::string& text, Vector3& v);
// A level file's placement (a row-vector matrix: side, up, front, position) in the layout an
// entity's transform keeps: the rotation rows of the physics transform (the transpose of the
// placement's 3 x 3) with fourth column 0, then the position with 1.
Matrix placementToTransformLayout(const Matrix& placement);
