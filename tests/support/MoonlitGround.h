#pragma once
// The moon's light on the ground as the game counts it and as it draws it: the point at which
// the game asks the lights about a player standing on a ground point (its feet), and the level
// drawn without the light baked into its ground, for a frame to set against one drawn with it.
#include <LinearMath/btVector3.h>

#include <map>

namespace platform::gfx {
class Texture;
}
class Material;

// A player stands with the middle of its body this high over level ground.
constexpr float standingHeight = 0.9f;

// The feet of a player standing on the ground point (x, groundY, z).
btVector3 feetStandingAt(float x, float groundY, float z);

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
