// Feeds arbitrary level files, with a navigation file beside them, to the level reader, then
// lets the guards they make live for a while: some are killed and lie as corpses that sink, one
// is taken out of the world, two are destroyed, and at the end the level goes. Checks what the guards' elements
// and trees promise: a read fails exactly when it leaves an error text; every guard's tree is of
// the kind its "ai" names (or none, for an entity without a transform) and has its own enemy data
// on the guard's own transform; talk partners are other live gatekeepers, both ways bound when
// they were bound; a path never piles up points; the corpses and warnings the behaviour-tree
// system keeps belong to live entities, and nothing of them is left once the entities are gone.
//
// The input is a level file, optionally followed by the line "<!--nav-->" and the text of a
// navigation file, which the level names as nav="fuzz_nav.xml". The run has no graphics device
// and no data folder but that file: the mesh cache hands out meshes of one small cube for names
// of even length, the texture cache finds none, a "character" gets an animation component that
// plays nothing (its actions are over at once), the lights light nothing, the player's shadow
// volumes hold a body everywhere, and the rails go into a camera-rail store of the fuzzer's own.
// The physics world, the trees and the waypoint graph are the game's own.
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/EffectElement.h"
#include "core/scene/LevelRails.h"
#include "core/scene/LightElement.h"
#include "core/scene/BodyMeshRequirement.h"
#include "core/scene/PlayerSetUp.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTCrow.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTGoddess.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/WaypointGraph.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "gameplay/player/PlayerLookTarget.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/camera/CameraRailElements.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"

// --- the stand-ins of this run -------------------------------------------------------------------

// The meshes are cubes (fuzz/standins/CubeMesh.cpp).

MeshCache& MeshCache::getInstance() {
    static MeshCache cache;
    return cache;
}
MeshCache::~MeshCache() { clear(); }
CMesh* MeshCache::getMesh(const std::string& name) {
    if (name.size() % 2) return nullptr;
    CMesh*& mesh = meshes[name];
    if (!mesh) mesh = new CMesh;
    return mesh;
}
CMesh* MeshCache::find(const std::string& name) const {
    auto found = meshes.find(name);
    return found == meshes.end() ? nullptr : found->second;
}
void MeshCache::clear() {
    for (auto& entry : meshes) delete entry.second;
    meshes.clear();
}

TextureManager& TextureManager::getInstance() {
    static TextureManager manager;
    return manager;
}
TextureManager::~TextureManager() = default;
platform::gfx::Texture* TextureManager::getTexture(const std::string&) { return nullptr; }

// A character that plays nothing: every action it is asked to wait for is over.
AnimationComponent::AnimationComponent(Entity* owner_, std::string modelName)
    : Component(owner_), modelName_(std::move(modelName)) {}
AnimationComponent::~AnimationComponent() = default;
void AnimationComponent::reset() {}
void AnimationComponent::updateAnimation(float, bool) {}
bool AnimationComponent::blendCycle(std::string, float, float) { return true; }
bool AnimationComponent::clearAllCycles(float) { return true; }
bool AnimationComponent::clearCycle(std::string, float) { return true; }
bool AnimationComponent::executeAction(std::string, float, float, float, bool) { return true; }
bool AnimationComponent::releaseAction(std::string) { return true; }
bool AnimationComponent::isActionOn(std::string) { return false; }
bool AnimationComponent::isActionAtFrame(std::string, int) { return false; }
void AnimationComponent::playTurn(float) {}
// Only a guard's blow on the player asks for these, and this run has no player.
bool AnimationComponent::fadeOutAllActions(float) { std::abort(); }
void AmountFade::fadeOut(float) { std::abort(); }
void ArmIkChain::fadeOut(float) { std::abort(); }
bool AnimationComponent::blendLookAtLocal(const btVector3&, float) { return true; }
std::string AnimationComponent::getVoiceVariant() const { return "1"; }

World::World() {}
World* World::getInstance() {
    static World* world = new World;
    return world;
}
void World::enter() {}
void World::update(float) {}
void World::render() {}
void World::onChar(int) {}
// No player is in this run: nothing that needs one is reached.
void World::toggleDeathCamera() { std::abort(); }
PlayerLocomotion& PlayerLocomotion::getInstance() { std::abort(); }
void ShadowActionsComponent::disableAiming() { std::abort(); }

LightManager& LightManager::getInstance() {
    static LightManager lights;
    return lights;
}
bool LightManager::isLitByDirectionalLight(const btVector3&) { return false; }
bool LightManager::isLitByPointLight(const btVector3&, float) { return false; }

ShadowSystem& ShadowSystem::getInstance() {
    static ShadowSystem shadows;
    return shadows;
}
bool ShadowSystem::isPointInShadow(const btVector3&, float) { return true; }

// Nothing is drawn in this run.
void drawDebugLine(const Vector3&, const Vector3&, uint32_t) { std::abort(); }
void drawDebugLine(const btVector3&, const btVector3&, uint32_t) { std::abort(); }
void drawDebugText(float, float, uint32_t, const char*, ...) { std::abort(); }
void BTCommon::renderDebug() { std::abort(); }
void BTDeadEnemy::renderDebug() { std::abort(); }
// Only the entity factory makes the crow and the goddess, and no level element reaches it here.
BTCrow::BTCrow(Entity* owner) : BehaviourTree(owner) { std::abort(); }
void BTCrow::renderDebug() { std::abort(); }
void BTCrow::reset() { std::abort(); }
BTGoddess::BTGoddess(Entity* owner) : BehaviourTree(owner) { std::abort(); }
void BTGoddess::renderDebug() { std::abort(); }
void EnemyDataComponent::renderPath(uint32_t, float) const { std::abort(); }

CameraSystem& CameraSystem::getInstance() { std::abort(); }
Camera* CameraSystem::getCamera(Entity*) { std::abort(); }
LuaManager* LuaManager::getInstance() { std::abort(); }
bool LuaManager::runString(const char*) { std::abort(); }

namespace {
// The level's rails, as the camera system would keep them.
CameraRails rails;
}  // namespace

bool readLevelRailElement(const std::string& name, const std::map<std::string, std::string>& attributes) {
    if (!isCameraRailElement(name)) return false;
    return readCameraRailElement(name, attributes, rails, *TSceneManager::getInstance());
}

// The level's own lights, moon, fog, particles and billboards are no concern of this run: the
// reader meets them and they make nothing.
LightComponent* addLevelLight(Entity*) { return nullptr; }
bool setLightText(LightComponent*, const std::string&, const std::string&, std::string&) { return false; }
void addMoon(const std::map<std::string, std::string>&) {}
void setLevelFog(const std::map<std::string, std::string>&) {}
bool addLevelParticles(Entity*, const std::string&) { return true; }
void setBillboardText(Entity*, const std::string&, const std::string&) {}

// No player is set up and no character carries a blob light; respawn points need a player.
void setUpPlayer(Entity*) {}
void requirePlayerCharacter(Entity*) {}
void requirePlayerPlacement(Entity*) {}
// A body whose mesh file is damaged would end the program; here its element is skipped, so the
// reader goes on to the rest of the file.
void requireBodyMesh(const Entity*, const ModelComponent*) {}
void addRespawnPoint(const std::map<std::string, std::string>&) {}
EntityFactory& EntityFactory::getInstance() {
    static EntityFactory factory;
    return factory;
}
Entity* EntityFactory::createBlobLight(const Vector3&, TransformComponent*, float) { return nullptr; }
Entity* EntityFactory::createParticleEffect(const Vector3&, int, ModelComponent*, const Vector3&, const Vector3&) {
    std::abort();
}
void clearPlayerLookTarget() {}
void forgetPlayerKillTarget(Entity*) {}

SoundSystem& SoundSystem::getInstance() {
    static SoundSystem* sound = new SoundSystem;
    return *sound;
}
SoundSystem::SoundSystem() { PhysicsSystem::getInstance().addFreedObjectListener(this); }
SoundSystem::~SoundSystem() { PhysicsSystem::getInstance().removeFreedObjectListener(this); }
void SoundSystem::onObjectFreed(const btCollisionObject* object) { footstepSounds.erase(object); }
SoundInstance* SoundSystem::play3D(std::string, std::string, std::string, const btVector3* position,
                                   const btVector3* stepVelocity, bool, float, float, float, float) {
    if (!position || !stepVelocity) std::abort();
    return nullptr;
}
void SoundSystem::setSoundPosition(std::string, const btVector3*) { std::abort(); }
void SoundSystem::stopSound(std::string, bool, bool) { std::abort(); }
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

constexpr float step = 1.0f / 60.0f;

bool alive(Entity* entity) { return entity && EntityManager::getInstance().getEntityById(entity->id) == entity; }

// The guards' trees and data hang together.
void checkGuards(size_t pathLimit) {
    EntityManager& entities = EntityManager::getInstance();
    for (auto [entity, component] : entities.getComponents<BTComponent>()) {
        BehaviourTree* tree = component->tree;
        if (component->owner != entity) std::abort();
        if (!tree) continue;
        if (tree->owner != entity) std::abort();
        if (auto* corpse = dynamic_cast<BTDeadEnemy*>(tree)) {
            (void)corpse;
            continue;
        }
        auto* guard = dynamic_cast<BTCommon*>(tree);
        if (!guard) std::abort();
        if ((component->kind == BTComponent::Gatekeeper) != bool(dynamic_cast<BTGatekeeper*>(tree))) std::abort();
        if ((component->kind == BTComponent::Patrol) != bool(dynamic_cast<BTPatrol*>(tree))) std::abort();
        EnemyDataComponent* data = entities.getComponent<EnemyDataComponent>(entity);
        if (!data || data != guard->enemyData || data->transform != entities.getComponent<TransformComponent>(entity))
            std::abort();
        if (data->path.size() > pathLimit) std::abort();
        if (guard->corpse && !alive(guard->corpse)) std::abort();
        for (Entity* remembered : guard->rememberedCorpses)
            if (!alive(remembered)) std::abort();
        if (auto* keeper = dynamic_cast<BTGatekeeper*>(tree)) {
            if (keeper->postPath.size() > pathLimit) std::abort();
            if (Entity* partner = keeper->partner)
                if (partner == entity || !alive(partner) || !BTGatekeeper::of(partner)) std::abort();
        }
        if (auto* patrol = dynamic_cast<BTPatrol*>(tree)) {
            if (patrol->firstPath.size() > pathLimit) std::abort();
            if (!patrol->waypoints.empty() && (patrol->waypointIndex < 0 || patrol->waypointIndex >= int(patrol->waypoints.size())))
                std::abort();
        }
    }
    BTSystem& system = BTSystem::getInstance();
    for (Entity* body : system.deadBodies)
        if (!alive(body)) std::abort();
    for (auto& [enemy, position] : system.alerts)
        if (!alive(enemy) || !position) std::abort();
}

// Partners bound by the file are bound both ways (a guard's later partner may leave an earlier
// one pointing at it, which the file alone can do).
void checkPartnersAfterRead() {
    for (auto [entity, component] : EntityManager::getInstance().getComponents<BTComponent>()) {
        auto* keeper = dynamic_cast<BTGatekeeper*>(component->tree);
        if (!keeper || !keeper->partner) continue;
        BTGatekeeper* other = BTGatekeeper::of(keeper->partner);
        if (!other || !other->partner) std::abort();
    }
}

void live(size_t pathLimit) {
    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    BTSystem& system = BTSystem::getInstance();
    std::vector<Entity*> guards;
    for (auto [entity, component] : entities.getComponents<BTComponent>())
        if (component->tree) guards.push_back(entity);
    for (int tick = 0; tick < 40; ++tick) {
        if (tick == 5)
            for (size_t i = 0; i < guards.size(); i += 3)
                if (auto* data = entities.getComponent<EnemyDataComponent>(guards[i])) data->onKilled();
        if (tick == 8 && guards.size() > 1) system.disableEnemy(guards[1]);
        // Entities destroyed under the guards' eyes, as a sequence's entity is: a corpse and a
        // guard that may be somebody's partner.
        if (tick == 12) {
            system.queueEntityDeletion(guards.empty() ? nullptr : guards[0]);
            if (guards.size() > 2) system.queueEntityDeletion(guards[2]);
        }
        if (tick == 10)
            for (Entity* guard : guards)
                if (auto* data = entities.getComponent<EnemyDataComponent>(guard)) system.setAlert(guard, Vector4(0, 1, 0, 0));
        physics.getWorld()->stepSimulation(step, 1, step);
        system.update(step);
        checkGuards(pathLimit);
    }
}

}  // namespace

namespace {
char workFolder[] = "/tmp/guard_fuzz_XXXXXX";
void removeWorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(workFolder, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A working folder of the run's own, holding the navigation file each input brings; it goes
    // when the run ends.
    if (!mkdtemp(workFolder)) std::abort();
    std::atexit(removeWorkFolder);
    std::filesystem::create_directories(std::filesystem::path(workFolder) / "data/scenes");
    if (chdir(workFolder) != 0) std::abort();
    World::getInstance()->frameDt = step;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    // The level names files beside it; one that climbs out of the data folder could name a
    // device that never ends.
    if (input.find("..") != std::string::npos) return 0;
    std::string level = input, navigation;
    const std::string separator = "<!--nav-->";
    const size_t at = input.find(separator);
    if (at != std::string::npos) {
        level = input.substr(0, at);
        navigation = input.substr(at + separator.size());
    }
    {
        std::ofstream file("data/scenes/fuzz_nav.xml", std::ios::binary | std::ios::trunc);
        file << navigation;
    }
    TSceneManager& loader = *TSceneManager::getInstance();
    std::istringstream stream(level);
    const bool ok = loader.xmlParseStream(stream, "fuzz.xml");
    if (ok != loader.lastError.empty()) std::abort();

    // A path is at most the graph's route and the goal, or a detour on top of it.
    const size_t pathLimit = WaypointGraph::getInstance().getNodes().size() + 3;
    checkPartnersAfterRead();
    checkGuards(pathLimit);
    live(pathLimit);

    EntityManager::getInstance().destroyAllEntities();
    BTSystem& system = BTSystem::getInstance();
    // Every corpse and warning went with its entity.
    if (!system.deadBodies.empty() || !system.alerts.empty() || !system.entityDeletionQueue.empty()) std::abort();
    system.update(0.0f);
    system.clear();
    MeshCache::getInstance().clear();
    PhysicsSystem::getInstance().clear();
    FadeManager::getInstance().clear();
    TriggerSystem::getInstance().clearRemovals();
    WaypointGraph::getInstance().clear();
    rails.clear();
    World::getInstance()->player = nullptr;
    return 0;
}
