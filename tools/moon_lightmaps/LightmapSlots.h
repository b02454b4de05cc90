#pragma once
// The lightmaps a level file names: for each object, the material (its place among the object's
// materials, as the level reader gives them to its model) whose "lightmap" text names a texture.
// The level file decides which surfaces carry baked light and under which texture name (one for
// each material, as each material's faces lie apart: a roof over the step it shelters).
#include <string>
#include <vector>

struct LightmapSlot {
    std::string object;   // the object's "name"
    int material = 0;     // its material's place in the model, from 0
    std::string texture;  // the texture name, as the level writes it ("cementerio\luna_suelo")
};

// False, with the reader's error, when the file cannot be read.
bool readLightmapSlots(const std::string& levelFile, std::vector<LightmapSlot>& slots, std::string& error);
