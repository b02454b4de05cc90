/*
 * Keeps three lists of light entities and answers whether a point is lit, for gameplay code that
 * knows only the point. Both questions walk a list and read each entity's components afresh
 * through the EntityManager, so a faded, moved or changed light counts from the next question on,
 * and an entity without the needed component is passed over. The lists hold plain pointers, so an
 * entity must leave its list before it is destroyed. The torch put-out and the debug lines work on
 * the same entities but change no list.
 */
#include "graphics/fx/LightManager.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "core/DrawingHelpers.h"
#include "core/NumberText.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"

namespace {

constexpr float rayLength = 100.0f;

// The far end of a directional light's ray from the point; false for a light with no direction.
bool rayEnd(Entity* entity, const btVector3& point, btVector3& end) {
    const LightComponent* light = EntityManager::getInstance().getComponent<LightComponent>(entity);
    if (!light) return false;
    // The direction is used at its own length, so the ray is 100 units long only for a unit
    // vector. With direction (0, -1, 0) and the point (0, 2, 0), the end is (0, 102, 0), straight
    // up against the light.
    const btVector3 direction(light->direction.x, light->direction.y, light->direction.z);
    // Written as a negated comparison so that a NaN direction is refused along with a zero one.
    if (!(direction.length2() > 0.0f)) return false;
    end = point - direction * rayLength;
    return true;
}

}  // namespace

// Never destroyed: the light components of entities that the runtime destroys at exit still
// take themselves off its lists then, whichever manager was made first.
LightManager& LightManager::getInstance() {
    static auto* instance = new LightManager;
    return *instance;
}

// The one place that ties kind numbers to lists. Unset and blob lights get null, so neither
// question ever finds them.
std::vector<Entity*>* LightManager::listOf(int kind) {
    switch (kind) {
    case 1: return &directionalLights;
    case 2: return &spotLights;
    case 3: return &pointLights;
    default: return nullptr;
    }
}

void LightManager::addLight(Entity* light, int kind) {
    if (std::vector<Entity*>* list = listOf(kind)) list->push_back(light);
}

void LightManager::removeLight(Entity* light, int kind) {
    // Erases every copy, because addLight does not check for duplicates. One copy left behind
    // would dangle once the entity is gone.
    if (std::vector<Entity*>* list = listOf(kind)) list->erase(std::remove(list->begin(), list->end(), light), list->end());
}

void LightManager::clear() {
    directionalLights.clear();
    pointLights.clear();
    spotLights.clear();
}

void LightManager::updateLights(float dt) {
    for (auto [entity, light] : EntityManager::getInstance().getComponents<LightComponent>()) {
        (void)entity;
        if (light->enabled) light->update(dt);
    }
}

bool LightManager::isLitByDirectionalLight(const btVector3& point) {
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    for (Entity* entity : directionalLights) {
        btVector3 end;
        // The end is worked out first, so a light without a direction costs no ray. One unblocked
        // light settles the answer; an entity listed twice only repeats its ray.
        if (rayEnd(entity, point, end) && !physics.rayTest(point, end, PhysicsSystem::lightRayMask)) return true;
    }
    return false;
}

bool LightManager::isLitByPointLight(const btVector3& point, float margin) {
    EntityManager& entities = EntityManager::getInstance();
    for (Entity* entity : pointLights) {
        // Only flickering lights count, and in a level most point lights do not flicker: the
        // light is asked first, and the position only of one that counts.
        const LightComponent* light = entities.getComponent<LightComponent>(entity);
        if (!light || !light->flicker || !(light->intensity > 0.25f)) continue;
        TransformComponent* transform = entities.getComponent<TransformComponent>(entity);
        const btVector3* position = transform ? transform->getPosition() : nullptr;
        if (!position) continue;
        // A cheap cut before the true distance, and also a hard limit: with radius 12, a point 11
        // away along x stays unlit although 121 is below 144.
        if (!(manhattanDistanceXZ(point, *position) < 10.0f)) continue;
        // The margin is added to the squared radius, not to the radius. Radius 3 and margin 1
        // reach to the root of 10, about 3.16.
        if (point.distance2(*position) < light->getRadiusSquared() + margin) return true;
    }
    return false;
}

void LightManager::putOutTorch(std::string lightName, std::string fireAName, std::string fireBName,
                               std::string entityName, float unused) {
    (void)unused;
    EntityManager& entities = EntityManager::getInstance();
    if (Entity* entity = entities.findEntityByName(lightName))
        if (LightComponent* light = entities.getComponent<LightComponent>(entity)) {
            light->fadeRadiusTo(0.0f, 1.0f);
            light->fadeIntensityTo(0.0f, 1.0f);
        }
    for (const std::string& fire : {fireAName, fireBName})
        if (Entity* entity = entities.findEntityByName(fire))
            if (auto* effect = entities.getComponent<ParticleEffectComponent>(entity)) effect->stopEmitting();
    // Fire A's id is taken first: the entity destroyed next may carry the fire among its children.
    Entity* fireA = entities.findEntityByName(fireAName);
    // After the destruction the fireA pointer serves only as a flag that the fire was found; the
    // sound is looked up by this saved id.
    const int fireId = fireA ? fireA->id : -1;
    entities.destroyEntity(entities.findEntityByName(entityName), true);
    if (fireA)
        if (SoundInstance* sound = SoundSystem::getInstance().findSoundInstance(intToString(fireId)))
            sound->targetVolume = 0.0f;
}

void LightManager::drawDirectionalLightRays(const btVector3& point) {
    btDiscreteDynamicsWorld* world = PhysicsSystem::getInstance().getWorld();
    for (Entity* entity : directionalLights) {
        btVector3 end;
        // Uses the same ray as isLitByDirectionalLight, so a light without a direction draws no
        // line.
        if (!rayEnd(entity, point, end)) continue;
        btCollisionWorld::ClosestRayResultCallback ray(point, end);
        ray.m_collisionFilterGroup = PhysicsSystem::rayGroup;
        ray.m_collisionFilterMask = PhysicsSystem::sightRayMask;
        world->rayTest(point, end, ray);
        drawDebugLine(point, ray.hasHit() ? ray.m_hitPointWorld : end, 0xFFFFFFFF);
    }
}
