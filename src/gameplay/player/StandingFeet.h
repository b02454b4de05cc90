#pragma once
// Where the lights are asked about a player standing on a floor: its feet, which lie
// `ShadowActionsComponent::feetBelowPosition` under its position, which in turn stands as high
// over the floor as the player's body holds it. The body is an upright capsule resting on its
// rounded lower end: on level ground its middle stands the radius and the half height of its
// straight part over the floor; on a slope the end touches the surface uphill of the axis, so
// the body stands higher over the point under it, by the radius over the cosine of the slope.
#include <LinearMath/btVector3.h>

// The feet of the World's player standing on the floor point, whose surface faces `floorNormal`
// (of unit length, turned up). False, leaving `feet` alone, when the player has no character
// body to measure or the floor does not face up.
bool feetStandingOn(const btVector3& floorPoint, const btVector3& floorNormal, btVector3& feet);
