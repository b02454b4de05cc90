/*
 * Converts vectors and quaternions for the animation code and builds unit and perpendicular
 * vectors without dividing by a zero length.
 */
#include "graphics/character/CharacterMath.h"

#include <cmath>

CalQuaternion quaternionFromAxisAngle(const CalVector& axis, float angle) {
    // Half a turn about (0, 1, 0) gives (0, 1, 0) with a w of about 0.
    float s = std::sin(angle * 0.5f);
    return CalQuaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

Vector4 vec3ToVec4(const Vector3& v) { return Vector4(v.x, v.y, v.z, 0.0f); }

CalVector copyVec3(const Vector3& v) { return CalVector(v.x, v.y, v.z); }

Vector3 copyVec3(const CalVector& v) { return Vector3(v.x, v.y, v.z); }

CalQuaternion d3dxToCalQuaternion(const Quaternion& q) { return CalQuaternion(q.x, q.y, q.z, -q.w); }

bool normaliseSafely(CalVector& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that a NaN length is refused too.
    if (!(length > 1e-6f) || !std::isfinite(length)) return false;
    v /= length;
    return true;
}

CalVector perpendicularTo(const CalVector& v) {
    // Crossed with the coordinate axis it is least aligned with.
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    CalVector other = ax <= ay && ax <= az ? CalVector(1, 0, 0) : ay <= az ? CalVector(0, 1, 0) : CalVector(0, 0, 1);
    // For (0, 0, 2) the x axis is chosen, and the product (0, 2, 0) becomes (0, 1, 0). A zero
    // vector gives a zero product and takes the fallback below.
    CalVector result = v % other;
    if (!normaliseSafely(result)) return CalVector(1.0f, 0.0f, 0.0f);
    return result;
}
