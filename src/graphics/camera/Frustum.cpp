/*
 * Derives clip planes from a matrix and sorts boxes against them; setFromMatrix must run before
 * classifyBox, which reads the stored planes.
 */
#include "graphics/camera/Frustum.h"

#include <cmath>

void Frustum::setFromMatrix(const Matrix& m) {
    // Column j of the matrix as a plane.
    auto column = [&m](int j) { return Plane(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
    auto add = [](const Plane& a, const Plane& b) { return Plane(a.a + b.a, a.b + b.b, a.c + b.c, a.d + b.d); };
    const Plane c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
    // Listed in PlaneIndex order. Points are row vectors, so clip x is p . c1 and w is p . c4; x
    // <= w becomes p . (c4 - c1) >= 0, the Right plane.
    const Plane raw[PlaneCount] = {add(c4, -c1), add(c4, c1), add(c4, c2), add(c4, -c2), add(c4, -c3), add(c4, c3)};
    for (int i = 0; i < PlaneCount; ++i) planeNormalize(&planes[i], &raw[i]);
}

int Frustum::classifyBox(const FrustumBox& box) const {
    int result = Inside;
    const Vector3& c = box.centre;
    const Vector3& h = box.halfExtents;
    for (const Plane& p : planes) {
        // The box's reach along the normal. With s = -6, r = 2 and d = 5 the sums are 1 and -3, so
        // the plane cuts the box; a later plane may still return Outside.
        const float r = std::fabs(p.a) * h.x + std::fabs(p.b) * h.y + std::fabs(p.c) * h.z;
        const float s = p.a * c.x + p.b * c.y + p.c * c.z;
        if (s + r + p.d < 0) return Outside;
        if (s - r + p.d < 0) result = Intersecting;
    }
    return result;
}
