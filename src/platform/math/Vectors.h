#pragma once
// Two-, three- and four-component float vectors with the usual arithmetic, and the free vector
// functions of the row-vector math library the game is written against (length, normalise,
// dot and cross products, interpolation, component-wise extremes).
//
// Every function takes its output pointer first and returns it, so calls nest; the output may be
// one of the inputs. A new vector is zero unless given components.

struct Vector2 {
    float x = 0.0f, y = 0.0f;

    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}
    explicit Vector2(const float* f) : x(f[0]), y(f[1]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
    Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2& operator/=(float s) { float inv = 1.0f / s; x *= inv; y *= inv; return *this; }

    Vector2 operator+() const { return *this; }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { float inv = 1.0f / s; return Vector2(x * inv, y * inv); }
    friend Vector2 operator*(float s, const Vector2& v) { return Vector2(s * v.x, s * v.y); }

    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3(const float* f) : x(f[0]), y(f[1]), z(f[2]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { float inv = 1.0f / s; x *= inv; y *= inv; z *= inv; return *this; }

    Vector3 operator+() const { return *this; }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(float s) const { float inv = 1.0f / s; return Vector3(x * inv, y * inv, z * inv); }
    friend Vector3 operator*(float s, const Vector3& v) { return Vector3(s * v.x, s * v.y, s * v.z); }

    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
};

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    explicit Vector4(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Vector4& operator+=(const Vector4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    Vector4& operator-=(const Vector4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Vector4& operator/=(float s) {
        float inv = 1.0f / s;
        x *= inv; y *= inv; z *= inv; w *= inv;
        return *this;
    }

    Vector4 operator+() const { return *this; }
    Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }
    Vector4 operator/(float s) const {
        float inv = 1.0f / s;
        return Vector4(x * inv, y * inv, z * inv, w * inv);
    }
    friend Vector4 operator*(float s, const Vector4& v) { return Vector4(s * v.x, s * v.y, s * v.z, s * v.w); }

    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};

// --- two components ---------------------------------------------------------------------------
float vec2Length(const Vector2* v);
float vec2LengthSq(const Vector2* v);
float vec2Dot(const Vector2* a, const Vector2* b);
// The z component of the 3D cross product of (a, 0) and (b, 0): positive when b lies
// counter-clockwise of a.
float vec2CCW(const Vector2* a, const Vector2* b);
// A zero vector normalises to zero.
Vector2* vec2Normalize(Vector2* out, const Vector2* v);
Vector2* vec2Add(Vector2* out, const Vector2* a, const Vector2* b);
Vector2* vec2Subtract(Vector2* out, const Vector2* a, const Vector2* b);
Vector2* vec2Scale(Vector2* out, const Vector2* v, float s);
// a + s * (b - a).
Vector2* vec2Lerp(Vector2* out, const Vector2* a, const Vector2* b, float s);
Vector2* vec2Maximize(Vector2* out, const Vector2* a, const Vector2* b);
Vector2* vec2Minimize(Vector2* out, const Vector2* a, const Vector2* b);

// --- three components -------------------------------------------------------------------------
float vec3Length(const Vector3* v);
float vec3LengthSq(const Vector3* v);
float vec3Dot(const Vector3* a, const Vector3* b);
Vector3* vec3Cross(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Normalize(Vector3* out, const Vector3* v);
Vector3* vec3Add(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Subtract(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Scale(Vector3* out, const Vector3* v, float s);
Vector3* vec3Lerp(Vector3* out, const Vector3* a, const Vector3* b, float s);
Vector3* vec3Maximize(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Minimize(Vector3* out, const Vector3* a, const Vector3* b);

// --- four components --------------------------------------------------------------------------
float vec4Length(const Vector4* v);
float vec4LengthSq(const Vector4* v);
float vec4Dot(const Vector4* a, const Vector4* b);
// The four-dimensional cross product: the vector orthogonal to a, b and c (the first row of the
// cofactor expansion of the determinant with rows (x, y, z, w), a, b, c).
Vector4* vec4Cross(Vector4* out, const Vector4* a, const Vector4* b, const Vector4* c);
Vector4* vec4Normalize(Vector4* out, const Vector4* v);
Vector4* vec4Add(Vector4* out, const Vector4* a, const Vector4* b);
Vector4* vec4Subtract(Vector4* out, const Vector4* a, const Vector4* b);
Vector4* vec4Scale(Vector4* out, const Vector4* v, float s);
Vector4* vec4Lerp(Vector4* out, const Vector4* a, const Vector4* b, float s);
Vector4* vec4Maximize(Vector4* out, const Vector4* a, const Vector4* b);
Vector4* vec4Minimize(Vector4* out, const Vector4* a, const Vector4* b);
