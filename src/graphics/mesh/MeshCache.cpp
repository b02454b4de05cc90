/*
 * Hands out meshes by name from one map shared by the program, reading a mesh's file when the name
 * holds none yet. The map owns what it stores: clear deletes the meshes, and pointers handed out
 * earlier are dangling after it.
 */
#include "graphics/mesh/MeshCache.h"

#include "core/LocalFilePath.h"

MeshCache& MeshCache::getInstance() {
    static MeshCache cache;
    return cache;
}

MeshCache::~MeshCache() { clear(); }

CMesh* MeshCache::getMesh(const std::string& name) {
    auto found = meshes.find(name);
    // An entry that holds null counts as missing, and add can still fill it.
    if (found != meshes.end() && found->second) return found->second;
    // The cache keeps the name as asked for; the file is found with "/" between folders.
    CFileDataProvider in(fileOf(name));
    if (!in.isValid()) return nullptr;
    auto* mesh = new CMesh;
    if (!mesh->load(in)) {
        delete mesh;
        return nullptr;
    }
    add(name, mesh);
    return mesh;
}

std::string MeshCache::fileOf(const std::string& name) { return localFilePath("data/meshes/" + name + ".mesh"); }

CMesh* MeshCache::find(const std::string& name) const {
    auto found = meshes.find(name);
    return found == meshes.end() ? nullptr : found->second;
}

void MeshCache::add(const std::string& name, CMesh* mesh) {
    CMesh*& slot = meshes[name];
    if (!slot) slot = mesh;
}

void MeshCache::clear() {
    for (auto& entry : meshes) delete entry.second;
    meshes.clear();
}
