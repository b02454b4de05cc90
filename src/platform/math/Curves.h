#pragma once
// Cubic curves through control points.
#include "platform/math/Vectors.h"

// The uniform Catmull-Rom spline through p1 (s = 0) and p2 (s = 1), shaped by its neighbours p0
// and p3: 0.5 (2 p1 + (p2 - p0) s + (2 p0 - 5 p1 + 4 p2 - p3) s^2 + (3 p1 - p0 - 3 p2 + p3) s^3).
Vector3* vec3CatmullRom(Vector3* out, const Vector3* p0, const Vector3* p1, const Vector3* p2,
                        const Vector3* p3, float s);
// The Hermite curve from p1 with tangent t1 (s = 0) to p2 with tangent t2 (s = 1).
Vector3* vec3Hermite(Vector3* out, const Vector3* p1, const Vector3* t1, const Vector3* p2, const Vector3* t2,
                     float s);
