#pragma once
// A temporary working folder that holds the build's game data, with room for a test's own
// levels, meshes, textures and sounds beside the samples: "data/", "data/scenes/",
// "data/meshes/", "data/textures/" and "data/sfx/" are folders of their own whose entries link to
// the build's, so what a test writes there stays in its folder (a test that replaces a linked
// file removes the link first). The particle quad is not linked: the renderer writes it.
#include <cstdint>
#include <string>

#include "support/TemporaryFolder.h"

class LevelFolder : public TemporaryFolder {
public:
    LevelFolder();

    // "data/scenes/" + name + ".xml".
    void writeScene(const std::string& name, const std::string& xml) const;
    // A square of the given half size at height 0, facing up, as a ".mesh" of positions,
    // normals and texture coordinates (one group), at "data/meshes/" + relativePath.
    void writePlateMesh(const std::string& relativePath, float halfSize) const;
    // A 4 x 4 image of one ARGB colour, as a 32-bit TGA at "data/textures/" + relativePath.
    void writeSolidTexture(const std::string& relativePath, uint32_t argb) const;
};
