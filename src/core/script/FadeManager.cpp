/*
 * Keeps a fade direction for each sign's entity id and moves the alpha of active signs by the
 * elapsed seconds. addSign and fade write the entries, update finds the entity and its model
 * afresh from the id, and the destroyed-entity callback removes the entry.
 */
#include "core/script/FadeManager.h"

#include "core/entity/EntityManager.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/ModelComponent.h"

FadeManager& FadeManager::getInstance() {
    static FadeManager manager;
    return manager;
}

// The entity manager is made first, so it outlives this listener.
FadeManager::FadeManager() { EntityManager::getInstance().addDestroyedEntityListener(this); }

FadeManager::~FadeManager() { EntityManager::getInstance().removeDestroyedEntityListener(this); }

void FadeManager::onEntityDestroyed(Entity* entity) { signs.erase(entity->id); }

void FadeManager::addSign(Entity* sign) {
    if (sign) signs.emplace(sign->id, false);
}

void FadeManager::fade(Entity* sign, bool fadeIn) {
    if (!sign) return;
    sign->active = true;
    signs[sign->id] = fadeIn;
}

void FadeManager::update(float seconds) {
    EntityManager& entities = EntityManager::getInstance();
    for (auto [entity, billboard] : entities.getComponents<BillboardComponent>()) billboard->update(seconds);

    for (auto [id, fadeIn] : signs) {
        Entity* entity = entities.getEntityById(id);
        ModelComponent* model = entity ? entities.getComponent<ModelComponent>(entity) : nullptr;
        if (!model || !entity->active) continue;
        float& alpha = model->tint.w;
        if (fadeIn) {
            alpha += seconds;
            if (alpha > 1.0f) alpha = 1.0f;
        } else {
            alpha -= seconds;
            // An alpha of 0.05 less 0.1 ends at -0.05 and switches the entity off. The entry stays
            // in the map, but update skips it while the entity is inactive.
            if (alpha < 0.0f) entity->active = false;
        }
    }
}

void FadeManager::clear() { signs.clear(); }
