/*
 * Evaluates two cubic curves directly, as weighted sums of their control vectors.
 */
#include "platform/math/Curves.h"

Vector3* vec3CatmullRom(Vector3* out, const Vector3* p0, const Vector3* p1, const Vector3* p2,
                        const Vector3* p3, float s) {
    float s2 = s * s, s3 = s2 * s;
    *out = 0.5f * (2.0f * *p1 + (*p2 - *p0) * s + (2.0f * *p0 - 5.0f * *p1 + 4.0f * *p2 - *p3) * s2 +
                   (3.0f * *p1 - *p0 - 3.0f * *p2 + *p3) * s3);
    return out;
}

Vector3* vec3Hermite(Vector3* out, const Vector3* p1, const Vector3* t1, const Vector3* p2, const Vector3* t2,
                     float s) {
    float s2 = s * s, s3 = s2 * s;
    // The weights of p1, t1, p2 and t2 are (1, 0, 0, 0) at s = 0, (0, 0, 1, 0) at s = 1 and (0.5,
    // 0.125, 0.5, -0.125) halfway.
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = s3 - 2.0f * s2 + s;
    float h3 = -2.0f * s3 + 3.0f * s2;
    float h4 = s3 - s2;
    *out = *p1 * h1 + *t1 * h2 + *p2 * h3 + *t2 * h4;
    return out;
}
