#pragma once
// Where the lights are asked about a player standing on a floor: its feet, which lie
// `ShadowActionsComponent::feetBelowPosition` under its position, which in turn stands as high
// over the floor as the player's body holds it. The body is an upright capsule resting on its
// rounded lower end: on level ground its middle stands the radius and the half height of its
// straight part over the floor; on a slope the end touches the surface uphill of the axis, so
// the body stands higher over the point under it, by the radius over the cosine of the slope.
#include <LinearMath/btVector3.h>

class btCollisionObject;

// The feet of the World's player standing on the floor point, whose surface faces `floorNormal`
// (of unit length, turned up). False, leaving `feet` alone, when the player has no character
// body to measure or the floor does not face up.
bool feetStandingOn(const btVector3& floorPoint, const btVector3& floorNormal, btVector3& feet);

// Where a player standing on a drawn surface point stands on the object's body: the highest point
// of the body straight under `drawn` that lies no more than `reach` over it (the body may be the
// mesh itself, its box, or its hull, which stands a little proud of it), with the body's unit
// normal there. False when the body has none.
bool floorOnTheBody(btCollisionObject& body, const btVector3& drawn, float reach, btVector3& floor, btVector3& normal);
