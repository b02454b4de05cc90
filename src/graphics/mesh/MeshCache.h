#pragma once
// The meshes of the program by name, loaded from "data/meshes/" + name + ".mesh" on first use.
#include <map>
#include <string>

#include "graphics/mesh/Mesh.h"

class MeshCache {
public:
    static MeshCache& getInstance();
    ~MeshCache();

    // The cached mesh, loading it on first use; null when it cannot be loaded (nothing is
    // cached then, so the next request tries again).
    CMesh* getMesh(const std::string& name);
    CMesh* find(const std::string& name) const;
    // The file a name is loaded from: "data/meshes/" + name + ".mesh", "/" between folders.
    static std::string fileOf(const std::string& name);
    // Takes a mesh loaded elsewhere, unless the name already holds one.
    void add(const std::string& name, CMesh* mesh);
    void clear();

private:
    MeshCache() = default;
    std::map<std::string, CMesh*> meshes;
};
