/*
 * Two callbacks gather the player's data from its components and are registered as plain function
 * pointers. Each looks the player up when called and copes with there being none.
 */
#include "gameplay/player/PlayerStateSources.h"

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/PlayerShadowState.h"

namespace {

bool playerShadowState(PlayerShadowState& state) {
    Entity* player = World::getInstance()->player;
    if (!player) return false;
    EntityManager& entities = EntityManager::getInstance();
    auto* shadow = entities.getComponent<ShadowActionsComponent>(player);
    auto* life = entities.getComponent<PlayerControllerComponent>(player);
    // Both components are needed, and they are checked before the first write, so a false result
    // leaves the caller's state untouched.
    if (!shadow || !life) return false;
    state.visibility = shadow->visibility;
    state.inShadow = shadow->isInShadow();
    state.regenerationEnabled = life->regenerationEnabled;
    state.life = life->life;
    return true;
}

// Without a player or its animation component the name is an empty string.
std::string playerKillName() {
    Entity* player = World::getInstance()->player;
    auto* animation = player ? EntityManager::getInstance().getComponent<AnimationComponent>(player) : nullptr;
    return animation ? animation->getKillName() : std::string();
}

}  // namespace

void installPlayerStateSources() {
    setPlayerShadowStateSource(&playerShadowState);
    CameraSystem::getInstance().setKillNameSource(&playerKillName);
}
