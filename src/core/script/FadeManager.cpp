#include "core/script/FadeManager.h"

#include "core/entity/EntityManager.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/ModelComponent.h"

FadeManager& FadeManager::getInstance() {
    static FadeManager manager;
    return manager;
}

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

    for (auto sign = signs.begin(); sign != signs.end();) {
        Entity* entity = entities.getEntityById(sign->first);
        if (!entity) {
            sign = signs.erase(sign);
            continue;
        }
        ModelComponent* model = entities.getComponent<ModelComponent>(entity);
        if (entity->active && model) {
            float& alpha = model->tint.w;
            if (sign->second) {
                alpha += seconds;
                if (alpha > 1.0f) alpha = 1.0f;
            } else {
                alpha -= seconds;
                if (alpha < 0.0f) entity->active = false;
            }
        }
        ++sign;
    }
}

void FadeManager::clear() { signs.clear(); }
