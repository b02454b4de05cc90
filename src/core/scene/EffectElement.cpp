/*
 * Turns particle names and billboard texts from a level into components on the entity being built.
 * Names go through a fixed table, and billboard texts are reduced to a yes or no by their tag.
 * Without an entity nothing is added.
 */
#include "core/scene/EffectElement.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/BillboardComponent.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/RendererSystem.h"

namespace {

struct SceneParticleKind {
    const char* name;
    int kind;
};
const SceneParticleKind sceneKinds[] = {
    {"fire", 0}, {"fireflies", 1}, {"fog", 2}, {"shadow_static", 7}, {"smoke_fire", 20}, {"light_dust", 21}, {"leaves", 22},
};

}  // namespace

int particleKindNamed(const std::string& name) {
    for (const SceneParticleKind& entry : sceneKinds)
        if (name == entry.name) return entry.kind;
    // Free to mean "unknown", as the table's kinds are all 0 or more.
    return -1;
}

bool addLevelParticles(Entity* entity, const std::string& name) {
    const int kind = particleKindNamed(name);
    if (kind < 0) return false;
    // A known name without an entity still returns true, so false always means an unknown name.
    if (!entity) return true;
    // The renderer writes the particles' quad mesh when it starts: it must be there first.
    RendererSystem::getInstance();
    const Vector3 none(0, 0, 0);
    EntityManager::getInstance().addComponent(new ParticleEffectComponent(entity, kind, nullptr, none, none), entity);
    return true;
}

void setBillboardText(Entity* entity, const std::string& tag, const std::string& text) {
    // "component" needs the exact word, while "billboard" accepts anything but "false", even an
    // empty text.
    const bool wanted = tag == "component" ? text == "billboard" : tag == "billboard" && text != "false";
    if (!wanted || !entity) return;
    EntityManager& entities = EntityManager::getInstance();
    entities.addComponent(new BillboardComponent(entity, entities.getComponent<TransformComponent>(entity),
                                                 entities.getComponent<ModelComponent>(entity)),
                          entity);
}
