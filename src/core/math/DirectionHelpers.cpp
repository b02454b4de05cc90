/*
 * Turns yaw and pitch into direction vectors and back, and measures or rearranges vectors by
 * component. The functions keep no state, and the overloads for the physics library's vectors
 * compute the same as those for the renderer's.
 */
#include "core/math/DirectionHelpers.h"

#include <cmath>

Vector3 perpendicularXZ(const Vector3& v) { return Vector3(-v.z, v.y, v.x); }

Vector3 directionFromYaw(float yaw) { return Vector3(std::sin(yaw), 0.0f, std::cos(yaw)); }

Vector3 directionFromYawPitch(float yaw, float pitch) {
    float horizontal = std::cos(pitch);
    return Vector3(std::sin(yaw) * horizontal, std::sin(pitch), std::cos(yaw) * horizontal);
}

void yawPitchFromDirection(const Vector3& v, float& yaw, float& pitch) {
    yaw = std::atan2(v.x, v.z);
    // The square root is never negative, so pitch stays within -pi/2..pi/2; (0, 1, 1) gives yaw 0
    // and pitch pi/4.
    pitch = std::atan2(v.y, std::sqrt(v.z * v.z + v.x * v.x));
}

float manhattanDistanceXZ(const Vector3& a, const Vector3& b) {
    return std::fabs(a.z - b.z) + std::fabs(a.x - b.x);
}

float manhattanDistanceXZ(const btVector3& a, const btVector3& b) {
    return std::fabs(a.z() - b.z()) + std::fabs(a.x() - b.x());
}

Vector3& absVector3(Vector3& v) {
    v = Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
    return v;
}

btVector3& absVector3(btVector3& v) {
    v = v.absolute();
    return v;
}
