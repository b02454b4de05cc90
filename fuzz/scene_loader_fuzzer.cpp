// Feeds arbitrary level files to the level reader and checks what it promises: it never
// crashes or leaks, it fails exactly when it leaves an error text, a whole file ends with no
// object open, every model and material it makes hangs off a live entity, and the same bytes
// read in small chunks make the same entities as one chunk for all.
//
// The run has no graphics device and no data folder, so the two caches the reader asks are
// replaced here: the mesh cache hands out blank meshes (bounds only) for names of even length
// and finds none for the others, the texture cache finds none. A "character" gets an empty
// animation component, as there are no character files to load. The World is not part of the run.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/TSceneManager.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"

// --- the stand-ins of this run -------------------------------------------------------------------

namespace {
// Every mesh the stand-in cache has handed out and not yet freed.
std::set<CMesh*> handedOut;
}  // namespace

CMesh::CMesh() = default;
CMesh::~CMesh() = default;

MeshCache& MeshCache::getInstance() {
    static MeshCache cache;
    return cache;
}
MeshCache::~MeshCache() { clear(); }
CMesh* MeshCache::getMesh(const std::string& name) {
    if (name.size() % 2) return nullptr;
    CMesh*& mesh = meshes[name];
    if (!mesh) handedOut.insert(mesh = new CMesh);
    return mesh;
}
CMesh* MeshCache::find(const std::string& name) const {
    auto found = meshes.find(name);
    return found == meshes.end() ? nullptr : found->second;
}
void MeshCache::clear() {
    for (auto& entry : meshes) {
        handedOut.erase(entry.second);
        delete entry.second;
    }
    meshes.clear();
}

TextureManager& TextureManager::getInstance() {
    static TextureManager manager;
    return manager;
}
TextureManager::~TextureManager() = default;
platform::gfx::Texture* TextureManager::getTexture(const std::string&) { return nullptr; }

AnimationComponent::AnimationComponent(Entity* owner_, std::string modelName)
    : Component(owner_), modelName_(std::move(modelName)) {}
AnimationComponent::~AnimationComponent() = default;
void AnimationComponent::reset() {}

World* World::getInstance() { return nullptr; }

// Formats the message, so a bad format or argument shows, and keeps it to itself.
void debugPrintf(const char* format, ...) {
    char buffer[16384];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
}

// --- the checks ----------------------------------------------------------------------------------

namespace {

// What the read made, entity by entity in the order made, without ids (they keep counting).
std::vector<std::string> snapshot() {
    EntityManager& entities = EntityManager::getInstance();
    std::vector<std::string> lines;
    for (int id = 0; id < EntityManager::idLimit; ++id) {
        Entity* entity = entities.getEntityById(id);
        if (!entity) continue;
        std::string line = entity->name + "|" + entity->tag + (entity->active ? "|on" : "|off");
        if (EntityManager::ComponentSet* set = entities.getComponentsOfEntity(entity))
            line += "|" + std::to_string(set->size());
        if (TransformComponent* transform = entities.getComponent<TransformComponent>(entity)) {
            char text[200];
            std::snprintf(text, sizeof text, "|at %a %a %a", double(transform->local->_41), double(transform->local->_42),
                          double(transform->local->_43));
            line += text;
        }
        if (ModelComponent* model = entities.getComponent<ModelComponent>(entity)) {
            if (model->owner != entity) std::abort();
            line += model->enabled ? "|shown" : "|hidden";
            for (const auto& flag : model->flags) line += "|" + flag.first + (flag.second ? "+" : "-");
            for (const Material* material : model->getMaterials()) {
                if (!material) std::abort();
                line += "|" + material->technique;
            }
            // Meshes are the cache's own, and bounds never have a negative half extent.
            if (CMesh* low = model->getLowDetailMesh(); low && !handedOut.count(low)) std::abort();
            if (CMesh* mesh = model->getMesh()) {
                if (!handedOut.count(mesh)) std::abort();
                char text[200];
                for (int k = 0; k < 3; ++k) {
                    if (mesh->boundsHalfExtents[k] < 0) std::abort();
                    std::snprintf(text, sizeof text, "|%a/%a", double(mesh->boundsCentre[k]),
                                  double(mesh->boundsHalfExtents[k]));
                    line += text;
                }
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> read(const std::string& input, std::size_t chunk, bool& ok) {
    TSceneManager& loader = *TSceneManager::getInstance();
    loader.setChunkSize(chunk);
    std::istringstream stream(input);
    ok = loader.xmlParseStream(stream, "fuzz.xml");
    if (ok != loader.lastError.empty()) std::abort();
    if (ok && (loader.getCurrentEntity() || loader.getCurrentModel() || loader.getCurrentMaterial())) std::abort();
    std::vector<std::string> made = snapshot();
    EntityManager::getInstance().destroyAllEntities();
    MeshCache::getInstance().clear();
    return made;
}

}  // namespace

// Ids count up to a limit and are then the lowest ones free. Starting past the limit, every read
// numbers its entities from 0 in the order it makes them, so two reads compare entity by entity
// however many entities the run made before.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EntityManager& entities = EntityManager::getInstance();
    while (entities.nextEntityId() < EntityManager::idLimit - 1) {}
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is a level file as it stands (so the seeds are the game's own levels); its
    // length picks the chunk size of the second read.
    std::size_t chunk = 1 + size % 61;
    std::string input(reinterpret_cast<const char*>(data), size);
    bool wholeOk = false, chunkedOk = false;
    std::vector<std::string> whole = read(input, input.size() + 1, wholeOk);
    std::vector<std::string> chunked = read(input, chunk, chunkedOk);
    if (wholeOk != chunkedOk) std::abort();
    if (wholeOk && whole != chunked) std::abort();
    return 0;
}
