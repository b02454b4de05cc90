#pragma once
// The moon's light on a surface of a loaded level, baked into a lightmap by the game's own count:
// each texel's point of the surface is asked `LightManager::isLitByDirectionalLight` at the feet
// of a player standing there, so that the light drawn there is the light the game counts for a
// player standing there. A lit texel holds the moon's light as it falls on level ground (it tells
// that a player there is seen, whichever way the surface leans), a shadowed one none; only the
// ambient light is left there when the picture is composed.
//
// The lightmap is spread over the mesh's ground plan as the mesh's second texture coordinates
// are (texel rows top first, as textures are read), so it serves the faces of the group the game
// takes as floors (`ShadowActionsComponent::floorNormalY`): streets, paths, grass, wall tops,
// roofs, steps. The steeper faces and those turned aside or down take none of it (the effect's
// lightmap techniques leave it off them, by the same rule). Where such faces of the group lie over one another, the highest is the one seen
// and walked on. A player standing on a face stands on the object's body: the highest point of
// the body straight under the texel that lies no more than a player's height over the face (the
// body may be the mesh itself, its box, or its hull, which stands a little proud of it or spans
// it as a tent). Texels over which the group has no such face take the value of the nearest that
// has one, so that no light seeps in across the surface's outline.
#include <string>

#include "platform/gfx/DdsImage.h"

class Entity;

struct MoonlightBakeSettings {
    // Texels along each metre of the ground plan.
    float texelsPerUnit = 6.0f;
};

// Bakes mesh group `group` of the entity's model. False, with the reason, when the model has no
// mesh, the mesh carries no second texture coordinates, its group holds no triangles, the entity
// has no body to stand on or no player's body is there to stand on it.
bool bakeMoonlight(Entity* entity, int group, const MoonlightBakeSettings& settings, platform::gfx::DdsImage& out,
                   std::string& why);
