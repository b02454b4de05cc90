/*
 * Makes, steps and queries the shadow volumes held by the entity manager; the system itself keeps
 * only the limit and the next number. Left alone, a volume grows to 3.0, shrinks back below 0.7,
 * then dissolves until its entity is destroyed. The queries read the radius the last update left,
 * so a new volume hides nothing until it has grown to 0.7.
 */
#include "gameplay/player/ShadowSystem.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/fx/LightManager.h"

namespace {

btVector3 positionOf(Entity* entity) {
    auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(entity);
    // An entity without a transform counts as standing at the world origin.
    return transform ? *transform->getPosition() : btVector3(0, 0, 0);
}

}  // namespace

ShadowSystem& ShadowSystem::getInstance() {
    static ShadowSystem instance;
    return instance;
}

Entity* ShadowSystem::createShadow(const Vector3& position, const Vector3& surfaceNormal) {
    auto volumes = EntityManager::getInstance().getComponents<ShadowComponent>();
    // Volumes still dissolving count here too, and the new one is made in any case, so more than
    // maxShadows entries can exist at once.
    if (int(volumes.size()) >= maxShadows) {
        // The oldest standing volume; of equal ids the later one in the map's order.
        ShadowComponent* oldest = nullptr;
        for (auto [entity, shadow] : volumes) {
            (void)entity;
            if (shadow->state == ShadowComponent::Dissolving) continue;
            if (!oldest || shadow->id <= oldest->id) oldest = shadow;
        }
        if (oldest) oldest->dissolve();
    }
    return EntityFactory::getInstance().createShadow(position, surfaceNormal, nextId++);
}

void ShadowSystem::update(float) {
    EntityManager& entities = EntityManager::getInstance();
    for (auto [entity, shadow] : entities.getComponents<ShadowComponent>()) {
        switch (shadow->state) {
        case ShadowComponent::Growing:
            // Below the minimum no light is asked: 24 steps of 0.03 take the radius from 0 to
            // 0.72, and only from there can a point light stop the growth.
            if (shadow->radius < minimumRadius) {
                shadow->radius += 0.03f;
            } else if (shadow->radius >= maximumRadius) {
                shadow->state = ShadowComponent::Shrinking;
            } else if (!LightManager::getInstance().isLitByPointLight(positionOf(entity),
                                                                         shadow->radius * shadow->radius)) {
                // A point light whose range reaches the volume holds it at its size.
                shadow->radius += 0.01f;
            }
            break;
        case ShadowComponent::Shrinking:
            shadow->radius -= 0.001f;
            if (shadow->radius < minimumRadius) shadow->state = ShadowComponent::Dissolving;
            break;
        case ShadowComponent::Dissolving:
            // Losing 8 % per step, a volume that starts dissolving just under 0.7 is gone after
            // about 51 steps.
            shadow->radius *= 0.92f;
            if (shadow->radius < goneRadius) {
                // The map changes under the walk: the other volumes wait for the next step.
                entities.destroyEntity(entity, true);
                return;
            }
            break;
        }
    }
}

void ShadowSystem::clear() {
    EntityManager& entities = EntityManager::getInstance();
    // Each destruction changes the map, so it is fetched afresh for every volume instead of being
    // walked.
    for (;;) {
        auto volumes = entities.getComponents<ShadowComponent>();
        if (volumes.empty()) return;
        entities.destroyEntity((*volumes.begin()).first, true);
    }
}

bool ShadowSystem::isPointInShadow(const btVector3& point, float margin) {
    for (auto [entity, shadow] : EntityManager::getInstance().getComponents<ShadowComponent>()) {
        // Only the radius decides, not the state: a dissolving volume still hides a point until it
        // falls below 0.7.
        if (shadow->radius < minimumRadius) continue;
        // With radius 1.0 and margin 0.2, a point 0.75 from the centre is inside and one 0.85 away
        // is not.
        if (point.distance(positionOf(entity)) < shadow->radius - margin) return true;
    }
    return false;
}

bool ShadowSystem::isPlayerInShadow() {
    btVector3 feet = EntityManager::getInstance().getPlayerPosition();
    feet.setY(feet.y() - ShadowActionsComponent::feetBelowPosition);
    return isPointInShadow(feet, 0);
}

bool ShadowSystem::isHidden(const btVector3& point) {
    if (isPointInShadow(point, 0)) return true;
    return !LightManager::getInstance().isLitByDirectionalLight(point);
}
