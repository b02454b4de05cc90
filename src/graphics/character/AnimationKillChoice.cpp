// The choice of a kill's animation by where the victim stands: a kill from behind turns into a
// shadow kill when the player stands on shadow and the victim's feet are in the dark (no point
// light on them, and the moon hidden or a shadow volume around them).
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "gameplay/player/PlayerKillTarget.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/LightManager.h"

KillKind AnimationComponent::chooseKill(const btVector3& killer, const btVector3& victim) {
    (void)killer;  // where the victim stands decides
    Entity* player = World::getInstance()->player;
    auto* shadow = player ? EntityManager::getInstance().getComponent<ShadowActionsComponent>(player) : nullptr;
    const bool onShadow = shadow && shadow->visibility == ShadowActionsComponent::OnShadow;
    const btVector3 feet = victim - btVector3(0.0f, 0.6f, 0.0f);
    LightManager& lights = LightManager::getInstance();
    const bool dark = !lights.isLitByPointLight(feet, 0.0f) &&
                      (!lights.isLitByDirectionalLight(feet) || ShadowSystem::getInstance().isPointInShadow(feet, 0.0f));
    return chooseKillOfKind(playerKillKind(), onShadow, dark);
}
