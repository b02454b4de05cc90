#pragma once
// The static meshes of the three levels, by folder and name ("cementerio", "lapida" is the file
// "data/meshes/cementerio/lapida.mesh"). Each mesh's groups are listed in the order its
// materials come in the level file.
#include <functional>
#include <string>
#include <vector>

#include "level_assets/MeshBuilder.h"

struct LevelMesh {
    std::string folder;
    std::string name;
    std::function<void(MeshBuilder&)> build;
};

const std::vector<LevelMesh>& levelMeshes();
