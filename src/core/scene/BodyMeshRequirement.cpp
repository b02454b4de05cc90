#include "core/scene/BodyMeshRequirement.h"

#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "core/entity/Entity.h"
#include "core/scene/TSceneManager.h"
#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/mesh/MeshReader.h"

namespace {

// Whether the file is there and its bytes are refused by the mesh reader. A file that reads
// whole failed for want of a device, not for its bytes.
bool isDamaged(const std::string& file) {
    CFileDataProvider in(file);
    if (!in.isValid()) return false;
    MeshHeader header;
    std::vector<MeshGroup> groups;
    MemoryMeshSink bytes;
    std::string message;
    return readMesh(in, header, groups, bytes, message) != MeshReadResult::Ok;
}

}  // namespace

void requireBodyMesh(const Entity* entity, const ModelComponent* model) {
    const std::string mesh = TSceneManager::getInstance()->failedMeshOf(model);
    if (mesh.empty()) return;
    const std::string file = MeshCache::fileOf(mesh);
    if (!isDamaged(file)) return;
    debugPrintf("physics of %s: its mesh %s is damaged, so the level has no body for it; the program ends\n",
                entity->name.c_str(), file.c_str());
    const std::string message = "No se ha encontrado el archivo " + file + " o bien contiene errores";
    fatalError(message.c_str());
}
