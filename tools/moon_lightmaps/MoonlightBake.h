#pragma once
// The moon's light on a surface of a loaded level, baked into a lightmap by the game's own count:
// each texel's point of the surface is asked `LightManager::isLitByDirectionalLight` a little
// above it, at the height of a standing player's feet, so that the light drawn there is the
// light the game counts for a player standing there. A lit texel holds the moon's light on the
// surface (its colour and intensity by the cosine toward it), a shadowed one none; only the
// ambient light is left there when the picture is composed.
//
// The lightmap is spread over the mesh's ground plan as the mesh's second texture coordinates
// are (texel rows top first, as textures are read), so it serves the faces of the group that
// look up: floors, streets, paths and grass.
#include <string>

#include "platform/gfx/DdsImage.h"

class Entity;

struct MoonlightBakeSettings {
    // Texels along each metre of the ground plan.
    float texelsPerUnit = 6.0f;
    // How far above the surface the game's question is asked.
    float askAbove = 0.3f;
};

// Bakes mesh group `group` of the entity's model. False, with the reason, when the model has no
// mesh, the mesh carries no second texture coordinates or its group holds no triangles.
bool bakeMoonlight(Entity* entity, int group, const MoonlightBakeSettings& settings, platform::gfx::DdsImage& out,
                   std::string& why);
