#pragma once
// Small conversions between the game's vectors and quaternions and the animation library's.
#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vectors.h"

// (axis sin(angle / 2), cos(angle / 2)); the axis is used as given.
CalQuaternion quaternionFromAxisAngle(const CalVector& axis, float angle);
// (v.x, v.y, v.z, 0).
Vector4 vec3ToVec4(const Vector3& v);
CalVector copyVec3(const Vector3& v);
Vector3 copyVec3(const CalVector& v);
// (q.x, q.y, q.z, -q.w): the library turns vectors the other way round.
CalQuaternion d3dxToCalQuaternion(const Quaternion& q);
// The vector scaled to length 1; false (vector unchanged) when it has no usable length.
bool normaliseSafely(CalVector& v);
// A unit vector perpendicular to v (v need not be of unit length, nor zero).
CalVector perpendicularTo(const CalVector& v);
