#include "core/script/TriggerSystem.h"

#include "core/entity/EntityManager.h"
#include "core/script/TriggerComponent.h"

TriggerSystem& TriggerSystem::getInstance() {
    static TriggerSystem system;
    return system;
}

bool TriggerSystem::isChaseReported() const { return chaseQuery_ && chaseQuery_(); }

void TriggerSystem::update(float seconds) {
    elapsed += seconds;
    if (elapsed < period) return;
    elapsed = 0.0f;
    // While a chase lasts neither the removals nor the triggers are handled.
    if (isChaseReported()) return;
    flushRemovals();
    checkTriggers(seconds);
}

void TriggerSystem::checkAtLevelStart() { checkTriggers(0.0f); }

void TriggerSystem::checkTriggers(float seconds) {
    for (auto [entity, trigger] : EntityManager::getInstance().getComponents<TriggerComponent>())
        if (entity->active) trigger->update(seconds);
}

void TriggerSystem::queueRemoval(Entity* entity) { removalQueue.push_back({entity, entity->id}); }

void TriggerSystem::flushRemovals() {
    EntityManager& entities = EntityManager::getInstance();
    while (!removalQueue.empty()) {
        QueuedEntity queued = removalQueue.front();
        removalQueue.pop_front();
        // An entity that went another way since (a parent's removal took it along) is not
        // destroyed twice.
        if (entities.getEntityById(queued.id) == queued.entity) entities.destroyEntity(queued.entity, true);
    }
}

void TriggerSystem::clearRemovals() { removalQueue.clear(); }
