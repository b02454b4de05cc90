#include "platform/math/Vectors.h"

#include <algorithm>
#include <cmath>

// --- two components ---------------------------------------------------------------------------

float vec2Length(const Vector2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
float vec2LengthSq(const Vector2* v) { return v->x * v->x + v->y * v->y; }
float vec2Dot(const Vector2* a, const Vector2* b) { return a->x * b->x + a->y * b->y; }
float vec2CCW(const Vector2* a, const Vector2* b) { return a->x * b->y - a->y * b->x; }

Vector2* vec2Normalize(Vector2* out, const Vector2* v) {
    float length = vec2Length(v);
    if (length == 0.0f) {
        *out = Vector2();
    } else {
        *out = *v / length;
    }
    return out;
}

Vector2* vec2Add(Vector2* out, const Vector2* a, const Vector2* b) {
    *out = *a + *b;
    return out;
}

Vector2* vec2Subtract(Vector2* out, const Vector2* a, const Vector2* b) {
    *out = *a - *b;
    return out;
}

Vector2* vec2Scale(Vector2* out, const Vector2* v, float s) {
    *out = *v * s;
    return out;
}

Vector2* vec2Lerp(Vector2* out, const Vector2* a, const Vector2* b, float s) {
    *out = Vector2(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y));
    return out;
}

Vector2* vec2Maximize(Vector2* out, const Vector2* a, const Vector2* b) {
    *out = Vector2(std::max(a->x, b->x), std::max(a->y, b->y));
    return out;
}

Vector2* vec2Minimize(Vector2* out, const Vector2* a, const Vector2* b) {
    *out = Vector2(std::min(a->x, b->x), std::min(a->y, b->y));
    return out;
}

// --- three components -------------------------------------------------------------------------

float vec3Length(const Vector3* v) { return std::sqrt(vec3LengthSq(v)); }
float vec3LengthSq(const Vector3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float vec3Dot(const Vector3* a, const Vector3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

Vector3* vec3Cross(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = Vector3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}

Vector3* vec3Normalize(Vector3* out, const Vector3* v) {
    float length = vec3Length(v);
    if (length == 0.0f) {
        *out = Vector3();
    } else {
        *out = *v / length;
    }
    return out;
}

Vector3* vec3Add(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = *a + *b;
    return out;
}

Vector3* vec3Subtract(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = *a - *b;
    return out;
}

Vector3* vec3Scale(Vector3* out, const Vector3* v, float s) {
    *out = *v * s;
    return out;
}

Vector3* vec3Lerp(Vector3* out, const Vector3* a, const Vector3* b, float s) {
    *out = Vector3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
    return out;
}

Vector3* vec3Maximize(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = Vector3(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z));
    return out;
}

Vector3* vec3Minimize(Vector3* out, const Vector3* a, const Vector3* b) {
    *out = Vector3(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z));
    return out;
}

// --- four components --------------------------------------------------------------------------

float vec4Length(const Vector4* v) { return std::sqrt(vec4LengthSq(v)); }
float vec4LengthSq(const Vector4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
float vec4Dot(const Vector4* a, const Vector4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

Vector4* vec4Cross(Vector4* out, const Vector4* a, const Vector4* b, const Vector4* c) {
    // The 2 x 2 minors of the last two rows (b and c), named after their columns.
    float xy = b->x * c->y - b->y * c->x;
    float xz = b->x * c->z - b->z * c->x;
    float xw = b->x * c->w - b->w * c->x;
    float yz = b->y * c->z - b->z * c->y;
    float yw = b->y * c->w - b->w * c->y;
    float zw = b->z * c->w - b->w * c->z;
    *out = Vector4(a->y * zw - a->z * yw + a->w * yz,
                   -(a->x * zw - a->z * xw + a->w * xz),
                   a->x * yw - a->y * xw + a->w * xy,
                   -(a->x * yz - a->y * xz + a->z * xy));
    return out;
}

Vector4* vec4Normalize(Vector4* out, const Vector4* v) {
    float length = vec4Length(v);
    if (length == 0.0f) {
        *out = Vector4();
    } else {
        *out = *v / length;
    }
    return out;
}

Vector4* vec4Add(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = *a + *b;
    return out;
}

Vector4* vec4Subtract(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = *a - *b;
    return out;
}

Vector4* vec4Scale(Vector4* out, const Vector4* v, float s) {
    *out = *v * s;
    return out;
}

Vector4* vec4Lerp(Vector4* out, const Vector4* a, const Vector4* b, float s) {
    *out = Vector4(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z),
                   a->w + s * (b->w - a->w));
    return out;
}

Vector4* vec4Maximize(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z), std::max(a->w, b->w));
    return out;
}

Vector4* vec4Minimize(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z), std::min(a->w, b->w));
    return out;
}
