#include "platform/math/VectorTransforms.h"

Vector4* vec4Transform(Vector4* out, const Vector4* v, const Matrix* m) {
    const float(*e)[4] = m->m;
    *out = Vector4(v->x * e[0][0] + v->y * e[1][0] + v->z * e[2][0] + v->w * e[3][0],
                   v->x * e[0][1] + v->y * e[1][1] + v->z * e[2][1] + v->w * e[3][1],
                   v->x * e[0][2] + v->y * e[1][2] + v->z * e[2][2] + v->w * e[3][2],
                   v->x * e[0][3] + v->y * e[1][3] + v->z * e[2][3] + v->w * e[3][3]);
    return out;
}

Vector4* vec3Transform(Vector4* out, const Vector3* v, const Matrix* m) {
    Vector4 point(*v, 1.0f);
    return vec4Transform(out, &point, m);
}

Vector3* vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m) {
    Vector4 r;
    vec3Transform(&r, v, m);
    float inv = 1.0f / r.w;
    *out = Vector3(r.x * inv, r.y * inv, r.z * inv);
    return out;
}

Vector3* vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m) {
    Vector4 direction(*v, 0.0f), r;
    vec4Transform(&r, &direction, m);
    *out = Vector3(r.x, r.y, r.z);
    return out;
}
