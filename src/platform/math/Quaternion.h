#pragma once
// Rotation quaternions (x, y, z, w) that concatenate like row-vector matrices: the product
// a * b is the rotation a followed by the rotation b, as matrixMultiply(a, b) is. In Hamilton's
// notation that product is b * a.
//
// Functions take the output first and return it; the output may alias an input. A new quaternion
// is zero unless given components.
#include "platform/math/Matrix.h"

struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Quaternion() = default;
    Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quaternion(const float* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}

    operator float*() { return &x; }
    operator const float*() const { return &x; }

    Quaternion& operator+=(const Quaternion& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternion& operator-=(const Quaternion& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternion& operator*=(const Quaternion& q);
    Quaternion& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternion& operator/=(float s) { return *this *= 1.0f / s; }

    Quaternion operator+() const { return *this; }
    Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
    Quaternion operator+(const Quaternion& q) const { return Quaternion(x + q.x, y + q.y, z + q.z, w + q.w); }
    Quaternion operator-(const Quaternion& q) const { return Quaternion(x - q.x, y - q.y, z - q.z, w - q.w); }
    Quaternion operator*(const Quaternion& q) const;
    Quaternion operator*(float s) const { return Quaternion(x * s, y * s, z * s, w * s); }
    Quaternion operator/(float s) const { return *this * (1.0f / s); }
    friend Quaternion operator*(float s, const Quaternion& q) { return q * s; }

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

Quaternion* quaternionIdentity(Quaternion* out);
bool quaternionIsIdentity(const Quaternion* q);
float quaternionLength(const Quaternion* q);
float quaternionLengthSq(const Quaternion* q);
float quaternionDot(const Quaternion* a, const Quaternion* b);

// (-x, -y, -z, w).
Quaternion* quaternionConjugate(Quaternion* out, const Quaternion* q);
// The conjugate divided by the squared length; a zero quaternion gives zero.
Quaternion* quaternionInverse(Quaternion* out, const Quaternion* q);
// A zero quaternion normalises to zero.
Quaternion* quaternionNormalize(Quaternion* out, const Quaternion* q);
// The rotation a followed by the rotation b.
Quaternion* quaternionMultiply(Quaternion* out, const Quaternion* a, const Quaternion* b);

// A rotation by angle radians about the axis (normalised here), in the sense of matrixRotationAxis.
Quaternion* quaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle);
// The rotation of the upper 3 x 3 part of m, which must be a pure rotation.
Quaternion* quaternionRotationMatrix(Quaternion* out, const Matrix* m);
// Roll about z first, then pitch about x, then yaw about y, as matrixRotationYawPitchRoll.
Quaternion* quaternionRotationYawPitchRoll(Quaternion* out, float yaw, float pitch, float roll);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc: when the two lie in
// opposite hemispheres b is negated first (the same rotation).
Quaternion* quaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t);

// The rotation matrix of a unit quaternion.
Matrix* matrixRotationQuaternion(Matrix* out, const Quaternion* q);
// Splits scaling, then rotation, then translation back out of m. A matrix with a zero-length
// axis fails (false). A mirroring matrix comes back with a negative x scale.
bool matrixDecompose(Vector3* outScale, Quaternion* outRotation, Vector3* outTranslation, const Matrix* m);
