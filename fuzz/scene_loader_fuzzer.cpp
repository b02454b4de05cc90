// Feeds arbitrary level files to the level reader and checks what it promises: it never
// crashes or leaks, it fails exactly when it leaves an error text, a whole file ends with no
// object open, every model and material it makes hangs off a live entity, and the same bytes
// read in small chunks make the same entities as one chunk for all. With the physics, trigger,
// sound and sign elements: every body and character in the physics world belongs to a live
// entity whose matrix is that object's own transform (or its own matrix, for scenery), no
// triangle mesh moves, the level's player is a live character, and every sign a live entity.
// With the light and effect elements: the light lists hold live lights of their kinds (and
// nothing once the entities are gone), every blob light hangs under a live character, and
// billboards and effects belong to their own entity.
//
// The run has no graphics device and no data folder, so the two caches the reader asks are
// replaced here: the mesh cache hands out meshes of one small cube (bounds as the file gives
// them) for names of even length and finds none for the others, the texture cache finds none.
// A "character" gets an empty animation component, as there are no character files to load.
// The sound system only records what it is asked to play; the script host must not be asked
// anything while a level is read. The physics world is the game's own. The renderer only keeps
// the fog range, a particle effect only its kind, and the factory's moon and blob lights are
// made as the game makes them, over the game's own lights and light lists.
#include <algorithm>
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

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "core/DebugOutput.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/scene/GuardElements.h"
#include "core/scene/LevelRails.h"
#include "core/scene/BodyMeshRequirement.h"
#include "core/scene/PlayerSetUp.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerComponent.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"

// --- the stand-ins of this run -------------------------------------------------------------------

namespace {
// Every mesh the stand-in cache has handed out and not yet freed.
std::set<CMesh*> handedOut;
}  // namespace

// The meshes are cubes (fuzz/standins/CubeMesh.cpp).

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

World::World() {}
World* World::getInstance() {
    static World* world = new World;
    return world;
}
void World::enter() {}
void World::update(float) {}
void World::render() {}
void World::onChar(int) {}

RendererSystem::RendererSystem() {}
RendererSystem::~RendererSystem() = default;
RendererSystem& RendererSystem::getInstance() {
    static RendererSystem renderer;
    return renderer;
}
void RendererSystem::setFog(float start, float end) {
    fogStart = start;
    fogEnd = end;
}

ParticleEffectComponent::ParticleEffectComponent(Entity* owner_, int kind_, ModelComponent* source_,
                                                 const Vector3& a, const Vector3& b)
    : Component(owner_), kind(kind_), source(source_), pointA(a), pointB(b) {}
ParticleEffectComponent::~ParticleEffectComponent() = default;
// A read moves no particle.
void ParticleEffectComponent::update(float) { std::abort(); }

EntityFactory& EntityFactory::getInstance() {
    static EntityFactory factory;
    return factory;
}
namespace {
Entity* lightAt(const Vector3& position, int kind, const Vector4& colour, float intensity, float radius) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    Matrix placement;
    matrixTranslation(&placement, position.x, position.y, position.z);
    entities.addComponent(new TransformComponent(entity, placement), entity);
    auto* light = new LightComponent(entity, kind, colour, intensity);
    light->setRadius(radius);
    entities.addComponent(light, entity);
    return entity;
}
}  // namespace
Entity* EntityFactory::createDirectionalLight(const Vector3& direction, const Vector4& colour, float intensity) {
    Entity* moon = lightAt(Vector3(0, 0, 0), LightComponent::Directional, colour, intensity, 0);
    EntityManager::getInstance().getComponent<LightComponent>(moon)->direction = direction;
    return moon;
}
Entity* EntityFactory::createBlobLight(const Vector3& position, TransformComponent* parent, float radius) {
    Entity* blob = lightAt(position, LightComponent::Blob, Vector4(0.0125f, 0.025f, 0.0325f, 1.0f), 1.0f, radius);
    EntityManager::getInstance().getComponent<TransformComponent>(blob)->setParent(parent);
    return blob;
}

// No player is set up, so no respawn point has a player to go to.
void setUpPlayer(Entity*) {}
void requirePlayerCharacter(Entity*) {}
void requirePlayerPlacement(Entity*) {}
// A body whose mesh file is damaged would end the program; here its element is skipped, so the
// reader goes on to the rest of the file.
void requireBodyMesh(const Entity*, const ModelComponent*) {}
void addRespawnPoint(const std::map<std::string, std::string>&) {}

// A read fades no sound.
SoundInstance* SoundSystem::findSoundInstance(std::string) { std::abort(); }

// Debug lines are drawn only when the debug view asks for them, which a read never does.
void drawDebugLine(const Vector3&, const Vector3&, uint32_t) { std::abort(); }
void drawDebugLine(const btVector3&, const btVector3&, uint32_t) { std::abort(); }

// A level read updates no billboard, which would face the active camera.
CameraSystem& CameraSystem::getInstance() { std::abort(); }
Camera* CameraSystem::getCamera(Entity*) { std::abort(); }

// The guards, the navigation graph and the camera rails have a fuzz target of their own
// (guard_elements_fuzzer); here their elements are passed over.
bool readGuardElement(Entity*, const std::string&, const std::map<std::string, std::string>&) { return false; }
void readSceneNavigation(const std::map<std::string, std::string>&) {}
void checkGuardAtObjectEnd(Entity*) {}
bool readLevelRailElement(const std::string&, const std::map<std::string, std::string>&) { return false; }

// A level read runs no script.
LuaManager* LuaManager::getInstance() { std::abort(); }
bool LuaManager::runString(const char*) { std::abort(); }

namespace {
// What the level asked the sound system to play: entity, file, place and levels, in order.
std::vector<std::string> played;
}  // namespace

SoundSystem& SoundSystem::getInstance() {
    static SoundSystem* sound = new SoundSystem;
    return *sound;
}
// Surfaces go with their bodies, as in the game.
SoundSystem::SoundSystem() { PhysicsSystem::getInstance().addFreedObjectListener(this); }
SoundSystem::~SoundSystem() { PhysicsSystem::getInstance().removeFreedObjectListener(this); }
void SoundSystem::onObjectFreed(const btCollisionObject* object) { footstepSounds.erase(object); }
SoundInstance* SoundSystem::play3D(std::string name, std::string file, std::string channelName, const btVector3* position,
                                   const btVector3* stepVelocity, bool loop, float volume, float targetVolume,
                                   float minDistance, float maxDistance) {
    if (!position || !stepVelocity || name != channelName || !loop) std::abort();
    // Named after the entity's id (which keeps counting from read to read: the record names the
    // entity instead).
    Entity* entity = EntityManager::getInstance().getEntityById(std::atoi(name.c_str()));
    if (!entity || std::to_string(entity->id) != name) std::abort();
    char text[300];
    std::snprintf(text, sizeof text, "|%s %s at %a %a %a, %g to %g, %g..%g", entity->name.c_str(), file.c_str(),
                  double(position->x()), double(position->y()), double(position->z()), double(volume),
                  double(targetVolume), double(minDistance), double(maxDistance));
    played.push_back(text);
    return nullptr;
}
void SoundSystem::setFootstepSound(const btCollisionObject* object, std::string surface) {
    if (!object) std::abort();
    footstepSounds[object] = surface;
}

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

// The collision objects held by the components seen so far in a snapshot.
std::set<const btCollisionObject*> carried;

// The entity's bodies and characters (a second physics element makes a second one): kind,
// mass, collision filter and footstep surface of each, in a fixed order. Checks that a triangle
// mesh never moves, that the entity's matrix is its own or the transform of one of its objects,
// and that every character falls down.
std::string physicsOf(Entity* entity) {
    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    TransformComponent* transform = entities.getComponent<TransformComponent>(entity);
    EntityManager::ComponentSet* components = entities.getComponentsOfEntity(entity);
    if (!components) return "";
    std::vector<std::string> parts;
    bool matrixFound = !transform || !transform->sharesStorage();
    for (Component* component : *components) {
        std::string kind = component->getTypeName();
        btCollisionObject* object = nullptr;
        char text[200];
        if (kind == RigidbodyComponent::typeName) {
            btRigidBody* body = static_cast<RigidbodyComponent*>(component)->body;
            if (!body || !physics.isInWorld(body) || !transform) std::abort();
            int shape = body->getCollisionShape()->getShapeType();
            if (shape == TRIANGLE_MESH_SHAPE_PROXYTYPE && body->getInvMass() != 0) std::abort();
            std::snprintf(text, sizeof text, "|body %d %a %d/%d%s", shape, double(body->getInvMass()),
                          body->getBroadphaseHandle()->m_collisionFilterGroup,
                          body->getBroadphaseHandle()->m_collisionFilterMask, body->isKinematicObject() ? " kinematic" : "");
            object = body;
        } else if (kind == CharacterControllerComponent::typeName) {
            btKinematicCharacterController* controller = static_cast<CharacterControllerComponent*>(component)->controller;
            btPairCachingGhostObject* ghost = controller ? controller->getGhostObject() : nullptr;
            if (!ghost || !physics.isInWorld(ghost) || !transform) std::abort();
            if (controller->getGravity().y() >= 0) std::abort();
            auto* capsule = static_cast<btCapsuleShape*>(ghost->getCollisionShape());
            std::snprintf(text, sizeof text, "|character %a %a", double(capsule->getRadius()),
                          double(capsule->getHalfHeight()));
            object = ghost;
        } else {
            continue;
        }
        std::string part = text;
        if (transform && transform->local == reinterpret_cast<Matrix*>(&object->getWorldTransform())) {
            matrixFound = true;
            part += " carries";
        }
        if (!carried.insert(object).second) std::abort();  // one object, one component
        auto surface = SoundSystem::getInstance().footstepSounds.find(object);
        if (surface != SoundSystem::getInstance().footstepSounds.end()) part += " steps " + surface->second;
        parts.push_back(part);
    }
    if (!matrixFound) std::abort();
    std::sort(parts.begin(), parts.end());
    std::string line;
    for (const std::string& part : parts) line += part;
    return line;
}

// The entity's light, particle effect and billboard. Checks that a blob light hangs under a live
// character, and that a billboard turns the entity's own transform and fades its own model.
std::string effectsOf(Entity* entity) {
    EntityManager& entities = EntityManager::getInstance();
    std::string line;
    char text[300];
    if (LightComponent* light = entities.getComponent<LightComponent>(entity)) {
        if (light->owner != entity) std::abort();
        std::snprintf(text, sizeof text, "|light %d %a %a %a %a %a %a %a %a %a", light->type, double(light->colour.x),
                      double(light->colour.y), double(light->colour.z), double(light->colour.w),
                      double(light->intensity), double(light->getRadius()), double(light->direction.x),
                      double(light->direction.y), double(light->direction.z));
        line += text;
        if (light->type == LightComponent::Blob) {
            TransformComponent* transform = entities.getComponent<TransformComponent>(entity);
            if (!transform || !transform->parent) std::abort();
            Entity* character = transform->parent->owner;
            if (entities.getEntityById(character->id) != character) std::abort();
            if (!entities.getComponent<CharacterControllerComponent>(character)) std::abort();
        }
    }
    if (auto* effect = entities.getComponent<ParticleEffectComponent>(entity)) {
        if (effect->owner != entity || effect->source) std::abort();
        line += "|particles " + std::to_string(effect->kind);
    }
    if (auto* billboard = entities.getComponent<BillboardComponent>(entity)) {
        if (billboard->transform && billboard->transform->owner != entity) std::abort();
        if (billboard->model && billboard->model->owner != entity) std::abort();
        line += "|billboard";
    }
    return line;
}

// Every entity a light list holds is a live one, and every light of kind 1, 2 or 3 stands in its
// kind's list.
void checkLightLists() {
    EntityManager& entities = EntityManager::getInstance();
    LightManager& lights = LightManager::getInstance();
    const std::pair<int, std::vector<Entity*>*> lists[] = {{LightComponent::Directional, &lights.directionalLights},
                                                          {LightComponent::Spot, &lights.spotLights},
                                                          {LightComponent::Point, &lights.pointLights}};
    for (const auto& [kind, list] : lists)
        for (Entity* entity : *list)
            if (entities.getEntityById(entity->id) != entity || !entities.getComponent<LightComponent>(entity)) std::abort();
    for (auto [entity, light] : entities.getComponents<LightComponent>())
        for (const auto& [kind, list] : lists)
            if (light->type == kind && std::find(list->begin(), list->end(), entity) == list->end()) std::abort();
}

// What the read made, entity by entity in the order made, without ids (they keep counting).
std::vector<std::string> snapshot() {
    carried.clear();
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
        line += physicsOf(entity);
        line += effectsOf(entity);
        if (TriggerComponent* trigger = entities.getComponent<TriggerComponent>(entity)) {
            char text[100];
            std::snprintf(text, sizeof text, "|trigger %a %d ", double(trigger->radiusSquared), trigger->kind);
            line += text + trigger->command;
        }
        FadeManager& fades = FadeManager::getInstance();
        if (fades.signs.count(entity->id)) line += fades.signs[entity->id] ? "|sign in" : "|sign out";
        lines.push_back(line);
    }
    // The level's player is a live character, and every sign a live entity.
    if (Entity* player = World::getInstance()->player) {
        if (entities.getEntityById(player->id) != player || player->tag != "PLAYER") std::abort();
        if (!entities.getComponent<CharacterControllerComponent>(player)) std::abort();
        lines.push_back("player " + player->name);
    }
    for (const auto& sign : FadeManager::getInstance().signs)
        if (!entities.getEntityById(sign.first)) std::abort();
    checkLightLists();
    char fog[100];
    std::snprintf(fog, sizeof fog, "fog %a %a", double(RendererSystem::getInstance().fogStart),
                  double(RendererSystem::getInstance().fogEnd));
    lines.push_back(fog);
    // Everything in the physics world is carried by a component of a live entity.
    if (PhysicsSystem::getInstance().getWorld()->getNumCollisionObjects() != int(carried.size())) std::abort();
    lines.insert(lines.end(), played.begin(), played.end());
    return lines;
}

std::vector<std::string> read(const std::string& input, std::size_t chunk, bool& ok) {
    TSceneManager& loader = *TSceneManager::getInstance();
    loader.setChunkSize(chunk);
    std::istringstream stream(input);
    ok = loader.xmlParseStream(stream, "fuzz.xml");
    if (ok != loader.lastError.empty()) std::abort();
    if (ok && (loader.getCurrentEntity() || loader.getCurrentModel() || loader.getCurrentMaterial() ||
               loader.getCurrentLight()))
        std::abort();
    std::vector<std::string> made = snapshot();
    EntityManager::getInstance().destroyAllEntities();
    MeshCache::getInstance().clear();
    // As the World's unload leaves them for the next level.
    PhysicsSystem::getInstance().clear();
    LightManager& lights = LightManager::getInstance();
    if (!lights.directionalLights.empty() || !lights.pointLights.empty() || !lights.spotLights.empty()) std::abort();
    RendererSystem::getInstance().setFog(1.0f, 35.0f);
    if (PhysicsSystem::getInstance().getWorld()->getNumCollisionObjects() != 0) std::abort();
    FadeManager::getInstance().clear();
    TriggerSystem::getInstance().clearRemovals();
    World::getInstance()->player = nullptr;
    // Every surface went with its body.
    if (!SoundSystem::getInstance().footstepSounds.empty()) std::abort();
    played.clear();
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
    // The input is a level file as it stands (the seeds are small ones, an element kind or two
    // each, so that mutations reach every handler); its length picks the chunk size of the
    // second read.
    std::size_t chunk = 1 + size % 61;
    std::string input(reinterpret_cast<const char*>(data), size);
    bool wholeOk = false, chunkedOk = false;
    std::vector<std::string> whole = read(input, input.size() + 1, wholeOk);
    std::vector<std::string> chunked = read(input, chunk, chunkedOk);
    if (wholeOk != chunkedOk) std::abort();
    if (wholeOk && whole != chunked) std::abort();
    return 0;
}
