#pragma once
// Planes a x + b y + c z + d = 0, with (a, b, c) the normal.
#include "platform/math/Matrix.h"

struct Plane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    Plane() = default;
    Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    explicit Plane(const float* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}

    operator float*() { return &a; }
    operator const float*() const { return &a; }

    Plane& operator*=(float s) { a *= s; b *= s; c *= s; d *= s; return *this; }
    Plane& operator/=(float s) { return *this *= 1.0f / s; }

    Plane operator+() const { return *this; }
    Plane operator-() const { return Plane(-a, -b, -c, -d); }
    Plane operator*(float s) const { return Plane(a * s, b * s, c * s, d * s); }
    Plane operator/(float s) const { return *this * (1.0f / s); }
    friend Plane operator*(float s, const Plane& p) { return p * s; }

    bool operator==(const Plane& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const Plane& p) const { return !(*this == p); }
};

// a x + b y + c z + d: the signed distance of a point when the plane is normalised.
float planeDotCoord(const Plane* p, const Vector3* v);
// a x + b y + c z.
float planeDotNormal(const Plane* p, const Vector3* v);
float planeDot(const Plane* p, const Vector4* v);

// The plane through three points, its normal the normalised (b - a) x (c - a).
Plane* planeFromPoints(Plane* out, const Vector3* a, const Vector3* b, const Vector3* c);
// The plane through the point with the given normal (used as it is, not normalised).
Plane* planeFromPointNormal(Plane* out, const Vector3* point, const Vector3* normal);
// The plane divided by the length of its normal; a zero normal gives a zero plane.
Plane* planeNormalize(Plane* out, const Plane* p);
// Where the line through from and to meets the plane; null when the line is parallel to it.
Vector3* planeIntersectLine(Vector3* out, const Plane* p, const Vector3* from, const Vector3* to);
// The plane (a, b, c, d) multiplied as a row vector by m. To move a plane by a transformation,
// pass the inverse transpose of that transformation.
Plane* planeTransform(Plane* out, const Plane* p, const Matrix* m);
