#pragma once
// The cameras' own ray into the physics world: the closest hit between two points, seen by the
// ray group against everything but the characters, so walls pull a camera in front of them.
#include <functional>

#include "platform/math/Vectors.h"

// Where a segment first meets something, if it does.
using CameraRayCast = std::function<bool(const Vector3& from, const Vector3& to, Vector3& hit)>;

// The physics world's closest hit from `from` toward `to` (filter group 1, the movement mask).
bool castCameraRay(const Vector3& from, const Vector3& to, Vector3& hit);
