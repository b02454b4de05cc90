/*
 * Finds out whether an enabled guard is chasing by scanning the enemy components at each call, and
 * hands that function to the trigger system, so no separate flag needs updating.
 */
#include "gameplay/ai/GuardChaseHold.h"

#include "core/entity/EntityManager.h"
#include "core/script/TriggerSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"

bool anyGuardChasing() {
    for (auto [entity, data] : EntityManager::getInstance().getComponents<EnemyDataComponent>()) {
        (void)entity;
        // A guard that died chasing chases nobody.
        if (data->enabled && data->alertState == EnemyDataComponent::Chasing) return true;
    }
    return false;
}

void holdTriggersWhileGuardsChase() { TriggerSystem::getInstance().setChaseQuery(&anyGuardChasing); }
