#pragma once
// The moon's light on the ground and on what a player stands on over it, as the game counts it
// and as it draws it: the point at which the game asks the lights about a player standing on a
// ground point (its feet), the faces of a model a lightmap's light falls on and those it does
// not (their sides), and the level drawn without the light baked into its surfaces, for a frame
// to set against one drawn with it.
#include <LinearMath/btVector3.h>

#include <map>
#include <vector>

namespace platform::gfx {
class Texture;
}
class Entity;
class Material;

// A player stands with the middle of its body this high over level ground.
constexpr float standingHeight = 0.9f;

// The feet of a player standing on the ground point (x, groundY, z).
btVector3 feetStandingAt(float x, float groundY, float z);

// The faces of a model's mesh the game takes as floors (their normal's y above
// `ShadowActionsComponent::floorNormalY`), placed in the world as the model is drawn: the faces a
// lightmap's light falls on.
class FloorFaces {
public:
    // Those of the mesh group, or of every group when `group` is negative.
    FloorFaces(Entity* entity, int group);
    // The highest of the faces over the world point (x, z), and its group; false where none is.
    bool highestOver(float x, float z, float& y, int& group) const;
    bool empty() const { return triangles.empty(); }

private:
    struct Triangle {
        btVector3 corner[3];
        float lo[2], hi[2];  // its box over the plan, in x and z
        int group;
    };
    std::vector<Triangle> triangles;
};

// A face of a model's mesh turned aside (upright, its normal within about six degrees of level),
// placed in the world as the model is drawn: the point in its middle and its normal.
struct SideFace {
    btVector3 middle, normal;
};
// Those of the mesh group.
std::vector<SideFace> sideFacesOf(Entity* entity, int group);

// While it lives, every material of the level draws without its lightmap (so without baked
// light); the lightmaps are given back when it goes.
class BakedLightTakenAway {
public:
    BakedLightTakenAway();
    ~BakedLightTakenAway();
    BakedLightTakenAway(const BakedLightTakenAway&) = delete;
    BakedLightTakenAway& operator=(const BakedLightTakenAway&) = delete;

private:
    std::map<Material*, platform::gfx::Texture*> lightmaps;
};
