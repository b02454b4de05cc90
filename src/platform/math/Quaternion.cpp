#include "platform/math/Quaternion.h"

#include <cmath>

namespace {

// Hamilton's product a b: the rotation b followed by a.
Quaternion hamilton(const Quaternion& a, const Quaternion& b) {
    return Quaternion(a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
                      a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                      a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x),
                      a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

}  // namespace

Quaternion& Quaternion::operator*=(const Quaternion& q) {
    *this = hamilton(q, *this);
    return *this;
}

Quaternion Quaternion::operator*(const Quaternion& q) const { return hamilton(q, *this); }

Quaternion* quaternionIdentity(Quaternion* out) {
    *out = Quaternion(0, 0, 0, 1);
    return out;
}

bool quaternionIsIdentity(const Quaternion* q) { return *q == Quaternion(0, 0, 0, 1); }

float quaternionLengthSq(const Quaternion* q) { return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w; }
float quaternionLength(const Quaternion* q) { return std::sqrt(quaternionLengthSq(q)); }
float quaternionDot(const Quaternion* a, const Quaternion* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

Quaternion* quaternionConjugate(Quaternion* out, const Quaternion* q) {
    *out = Quaternion(-q->x, -q->y, -q->z, q->w);
    return out;
}

Quaternion* quaternionInverse(Quaternion* out, const Quaternion* q) {
    float lengthSq = quaternionLengthSq(q);
    if (lengthSq == 0.0f) {
        *out = Quaternion();
    } else {
        *out = Quaternion(-q->x, -q->y, -q->z, q->w) / lengthSq;
    }
    return out;
}

Quaternion* quaternionNormalize(Quaternion* out, const Quaternion* q) {
    float length = quaternionLength(q);
    if (length == 0.0f) {
        *out = Quaternion();
    } else {
        *out = *q / length;
    }
    return out;
}

Quaternion* quaternionMultiply(Quaternion* out, const Quaternion* a, const Quaternion* b) {
    *out = hamilton(*b, *a);
    return out;
}

Quaternion* quaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle) {
    Vector3 v;
    vec3Normalize(&v, axis);
    float s = std::sin(angle / 2.0f);
    *out = Quaternion(v.x * s, v.y * s, v.z * s, std::cos(angle / 2.0f));
    return out;
}

Quaternion* quaternionRotationMatrix(Quaternion* out, const Matrix* matrix) {
    // The row-vector matrix is the transpose of the column-vector rotation, so each off-diagonal
    // difference reads m[j][k] - m[k][j] where the column form reads m[k][j] - m[j][k].
    const float(*m)[4] = matrix->m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;  // 4x
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
        q.w = (m[1][2] - m[2][1]) / s;
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;  // 4y
        q.y = 0.25f * s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.z = (m[1][2] + m[2][1]) / s;
        q.w = (m[2][0] - m[0][2]) / s;
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;  // 4z
        q.z = 0.25f * s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.w = (m[0][1] - m[1][0]) / s;
    }
    *out = q;
    return out;
}

Quaternion* quaternionRotationYawPitchRoll(Quaternion* out, float yaw, float pitch, float roll) {
    Quaternion qRoll(0, 0, std::sin(roll / 2.0f), std::cos(roll / 2.0f));
    Quaternion qPitch(std::sin(pitch / 2.0f), 0, 0, std::cos(pitch / 2.0f));
    Quaternion qYaw(0, std::sin(yaw / 2.0f), 0, std::cos(yaw / 2.0f));
    *out = qRoll * qPitch * qYaw;
    return out;
}

Quaternion* quaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t) {
    Quaternion to = *b;
    float cosine = quaternionDot(a, b);
    if (cosine < 0.0f) {
        to = -to;
        cosine = -cosine;
    }
    float fromWeight = 1.0f - t, toWeight = t;
    // Close quaternions interpolate linearly: the sine below would lose all precision.
    if (cosine < 0.9999f) {
        float angle = std::acos(cosine);
        float sine = std::sin(angle);
        fromWeight = std::sin((1.0f - t) * angle) / sine;
        toWeight = std::sin(t * angle) / sine;
    }
    *out = *a * fromWeight + to * toWeight;
    return out;
}

Matrix* matrixRotationQuaternion(Matrix* out, const Quaternion* q) {
    float xx = q->x * q->x, yy = q->y * q->y, zz = q->z * q->z;
    float xy = q->x * q->y, xz = q->x * q->z, yz = q->y * q->z;
    float wx = q->w * q->x, wy = q->w * q->y, wz = q->w * q->z;
    *out = Matrix(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0,
                  2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,
                  2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0,
                  0, 0, 0, 1);
    return out;
}

bool matrixDecompose(Vector3* outScale, Quaternion* outRotation, Vector3* outTranslation, const Matrix* m) {
    Vector3 rows[3] = {Vector3(m->m[0]), Vector3(m->m[1]), Vector3(m->m[2])};
    Vector3 scale(vec3Length(&rows[0]), vec3Length(&rows[1]), vec3Length(&rows[2]));
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return false;
    rows[0] /= scale.x;
    rows[1] /= scale.y;
    rows[2] /= scale.z;

    Vector3 cross;
    vec3Cross(&cross, &rows[0], &rows[1]);
    if (vec3Dot(&cross, &rows[2]) < 0.0f) {
        scale.x = -scale.x;
        rows[0] = -rows[0];
    }

    Matrix rotation(rows[0].x, rows[0].y, rows[0].z, 0,
                    rows[1].x, rows[1].y, rows[1].z, 0,
                    rows[2].x, rows[2].y, rows[2].z, 0,
                    0, 0, 0, 1);
    quaternionRotationMatrix(outRotation, &rotation);
    *outScale = scale;
    *outTranslation = Vector3(m->_41, m->_42, m->_43);
    return true;
}
