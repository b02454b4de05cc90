#include "platform/math/Plane.h"

#include <cmath>

float planeDotCoord(const Plane* p, const Vector3* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d; }
float planeDotNormal(const Plane* p, const Vector3* v) { return p->a * v->x + p->b * v->y + p->c * v->z; }
float planeDot(const Plane* p, const Vector4* v) {
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

Plane* planeFromPointNormal(Plane* out, const Vector3* point, const Vector3* normal) {
    *out = Plane(normal->x, normal->y, normal->z, -vec3Dot(point, normal));
    return out;
}

Plane* planeFromPoints(Plane* out, const Vector3* a, const Vector3* b, const Vector3* c) {
    Vector3 ab = *b - *a, ac = *c - *a, cross, normal;
    vec3Normalize(&normal, vec3Cross(&cross, &ab, &ac));
    return planeFromPointNormal(out, a, &normal);
}

Plane* planeNormalize(Plane* out, const Plane* p) {
    float length = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    if (length == 0.0f) {
        *out = Plane();
    } else {
        *out = *p / length;
    }
    return out;
}

Vector3* planeIntersectLine(Vector3* out, const Plane* p, const Vector3* from, const Vector3* to) {
    Vector3 direction = *to - *from;
    float along = planeDotNormal(p, &direction);
    if (along == 0.0f) return nullptr;
    float t = -planeDotCoord(p, from) / along;
    *out = *from + direction * t;
    return out;
}

Plane* planeTransform(Plane* out, const Plane* p, const Matrix* m) {
    const float(*e)[4] = m->m;
    *out = Plane(p->a * e[0][0] + p->b * e[1][0] + p->c * e[2][0] + p->d * e[3][0],
                 p->a * e[0][1] + p->b * e[1][1] + p->c * e[2][1] + p->d * e[3][1],
                 p->a * e[0][2] + p->b * e[1][2] + p->c * e[2][2] + p->d * e[3][2],
                 p->a * e[0][3] + p->b * e[1][3] + p->c * e[2][3] + p->d * e[3][3]);
    return out;
}
