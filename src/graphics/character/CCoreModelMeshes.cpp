// The meshes of a character: read from ".mesh", converted once from the library's ".cmf".
#include <cal3d/coremesh.h>


#include <cstdio>
#include <string>

#include "core/DebugOutput.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/SkinnedMeshConversion.h"
#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/mesh/MeshReader.h"

namespace {

// The file reads as a whole mesh, into memory.
bool meshFileIsSound(const std::string& fileName) {
    CFileDataProvider in(fileName);
    MeshHeader header;
    std::vector<MeshGroup> groups;
    MemoryMeshSink sink;
    std::string message;
    return readMesh(in, header, groups, sink, message) == MeshReadResult::Ok;
}

}  // namespace

bool CCoreModel::loadMesh(const std::string& meshName) {
    const std::string fileName = getFolder() + meshName + ".mesh";
    meshFailures_.erase(meshName);
    if (std::FILE* existing = std::fopen(fileName.c_str(), "rb")) {
        std::fclose(existing);
    } else {
        int id = loadCoreMeshFile(getFolder() + meshName + ".cmf");
        if (id < 0) {
            meshFailures_[meshName] = lastFailedFile_;
            return false;
        }
        currentCoreMeshId = id;
        if (!MeshCache::getInstance().find(meshName) && !convertCoreMeshToMeshFile(id, fileName)) {
            meshFailures_[meshName] = lastFailedFile_;
            return false;
        }
    }

    CFileDataProvider in(fileName);
    auto* mesh = new CMesh;
    const bool read = mesh->load(in);
    if (!read || !meshFitsSkeleton(*mesh, fileName)) {
        debugPrintf("Character %s: mesh %s did not load\n", getName().c_str(), fileName.c_str());
        delete mesh;
        // A sound file that the device could not take (without a device nothing is taken) is no
        // fault of the file.
        if (read || !meshFileIsSound(fileName)) meshFailures_[meshName] = fileName;
        return false;
    }
    meshes_.push_back(mesh);
    MeshCache& cache = MeshCache::getInstance();
    cache.add(meshName, mesh);
    // Another character of the same kind registered this name first: the copy stays ours.
    if (cache.find(meshName) != mesh) ownedMeshes_.push_back(mesh);
    return true;
}

bool CCoreModel::meshFitsSkeleton(const CMesh& mesh, const std::string& fileName) const {
    for (const MeshGroup& group : mesh.getGroups()) {
        if (group.bones.size() > maxPaletteBones) {
            debugPrintf("Character %s: mesh %s has a group of %zu bones (at most %zu)\n", getName().c_str(),
                        fileName.c_str(), group.bones.size(), maxPaletteBones);
            return false;
        }
        for (uint32_t bone : group.bones)
            if (bone >= uint32_t(getBoneCount())) {
                debugPrintf("Character %s: mesh %s names bone %u, the skeleton has %d\n", getName().c_str(),
                            fileName.c_str(), bone, getBoneCount());
                return false;
            }
    }
    return true;
}

bool CCoreModel::convertCoreMeshToMeshFile(int coreMeshId, const std::string& fileName) {
    CalCoreMesh* coreMesh = getCoreMesh(coreMeshId);
    if (!coreMesh) {
        debugPrintf("Character %s: no core mesh %d to convert into %s\n", getName().c_str(), coreMeshId,
                    fileName.c_str());
        lastFailedFile_ = fileName;
        return false;
    }
    CMemoryDataSaver bytes;
    std::string error;
    if (!writeSkinnedMesh(*coreMesh, bytes, error)) {
        debugPrintf("Character %s: mesh %s cannot be converted: %s\n", getName().c_str(), fileName.c_str(),
                    error.c_str());
        lastFailedFile_ = coreMesh->getFilename().empty() ? fileName : coreMesh->getFilename();
        return false;
    }
    // The file appears whole or not at all, so that no start ever reads a half-written mesh (one
    // that was cut short would be read as the mesh at every later start).
    CFileDataSaver out(fileName);
    bool written = out.isValid() && out.write(bytes.getData().data(), bytes.getData().size()) == bytes.getData().size();
    written = out.close() && written;
    if (!written) {
        debugPrintf("Character %s: %s cannot be written\n", getName().c_str(), fileName.c_str());
        lastFailedFile_ = fileName;
    }
    return written;
}
