#include "core/Singletons.h"

#include "core/GameStateManager.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/ConfigManager.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"

void createSingletons() {
    // Destroyed last: textures and meshes, which the states, entities and renderer point into.
    TextureManager::getInstance();
    MeshCache::getInstance();
    // The sound library and the physics world, whose sounds and bodies entities carry.
    SoundSystem::getInstance();
    PhysicsSystem::getInstance();
    DebugFlags::getInstance();
    ConfigManager::getInstance();
    TriggerSystem::getInstance();
    // Lights leave its lists as their entities go.
    LightManager::getInstance();
    // The entities hand their bodies and sounds back as they go, so they go before those.
    EntityManager::getInstance();
    // Queued trees and entities: kept until after the entities' manager is made, and told
    // of every entity it destroys.
    BTSystem::getInstance();
    // The game states hold textures and music and reach the entities: destroyed first.
    GameStateManager::getInstance();
}
