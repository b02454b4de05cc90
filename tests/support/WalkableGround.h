#pragma once
// The ground a character can walk to from where it stands, found over a square grid: a cell is
// entered when the character's body, standing on the ground there, touches nothing but other
// characters, and from a cell the walk goes on to the four next to it. A cell with no ground
// under it is entered too (the character would walk off the edge and fall) but the walk stops
// there. Only the level's solid bodies count; characters move and are left out.
#include <LinearMath/btVector3.h>

#include <vector>

class btCollisionWorld;
class btConvexShape;

struct GroundCell {
    float x, z;
    // Ground lies under it within reach of the character's feet.
    bool onGround;
};

// The cells reached from `start` (its x and z), `cell` apart, with the body's centre `height`
// over the ground, within `extent` of the start on either axis.
std::vector<GroundCell> walkableGroundFrom(btCollisionWorld& world, const btConvexShape& body, const btVector3& start,
                                           float height, float cell, float extent);

// Whether the body placed at `centre` overlaps any solid body of the level (characters aside).
bool bodyTouchesTheLevel(btCollisionWorld& world, const btConvexShape& body, const btVector3& centre);

// Whether the body swept in a straight line from `from` to `to` meets a solid body of the level
// (characters aside).
bool bodySweepHitsTheLevel(btCollisionWorld& world, const btConvexShape& body, const btVector3& from,
                           const btVector3& to);
