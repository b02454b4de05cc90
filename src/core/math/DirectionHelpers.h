#pragma once
// Small direction and distance helpers shared by cameras, gameplay and the scene loader.
// Angles are in radians; yaw 0 faces +z and grows toward +x, pitch grows upward.
#include <LinearMath/btVector3.h>

#include "platform/math/Vectors.h"

// (-v.z, v.y, v.x): a quarter turn about the vertical axis.
Vector3 perpendicularXZ(const Vector3& v);
// (sin yaw, 0, cos yaw).
Vector3 directionFromYaw(float yaw);
// (sin yaw cos pitch, sin pitch, cos yaw cos pitch).
Vector3 directionFromYawPitch(float yaw, float pitch);
// The inverse of directionFromYawPitch for any direction of non-zero length.
void yawPitchFromDirection(const Vector3& v, float& yaw, float& pitch);

// |a.z - b.z| + |a.x - b.x|: a cheap ground distance that ignores height.
float manhattanDistanceXZ(const Vector3& a, const Vector3& b);
float manhattanDistanceXZ(const btVector3& a, const btVector3& b);

// Replaces each component by its absolute value, in place, and returns v.
Vector3& absVector3(Vector3& v);
btVector3& absVector3(btVector3& v);
