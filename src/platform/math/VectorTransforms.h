#pragma once
// Vectors transformed by row-vector matrices (v' = v * M).
#include "platform/math/Matrix.h"

// (x, y, z, 1) * M, divided by the resulting w: a point through a transformation or projection.
Vector3* vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m);
// (x, y, z, 0) * M: a direction, which the translation does not move.
Vector3* vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m);
// (x, y, z, 1) * M, kept with its w.
Vector4* vec3Transform(Vector4* out, const Vector3* v, const Matrix* m);
Vector4* vec4Transform(Vector4* out, const Vector4* v, const Matrix* m);
