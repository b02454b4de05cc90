/*
 * Drives the behaviour trees once per update and keeps what the guards share: alerts, dead bodies,
 * the murder flag and the player's nearest waypoint. An update first carries out the queued
 * deletions, then ages the murder flag, then ticks the active, enabled components and shades their
 * entities by the light on them. Deletions asked for during a tick wait in sets until the next
 * update, so nothing is removed through them while the components are being walked. The alert
 * positions and the queued trees are owned here; entities are held as plain pointers and dropped
 * when the entity manager reports their end.
 */
#include "gameplay/ai/BTSystem.h"

#include "core/World.h"
#include "core/entity/Entity.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/ai/WaypointGraph.h"
#include "gameplay/player/PlayerLookTarget.h"
#include "graphics/fx/LightManager.h"
#include "graphics/render/ModelComponent.h"

BTSystem& BTSystem::getInstance() {
    static BTSystem instance;
    return instance;
}

namespace {

// A dead guard's body lies where it fell when the player respawns.
bool isDeadBody(Entity* entity) {
    BTComponent* component = EntityManager::getInstance().getComponent<BTComponent>(entity);
    return component && dynamic_cast<BTDeadEnemy*>(component->tree);
}

}  // namespace

BTSystem::BTSystem() {
    // The destructor has to undo this, or the entity manager would go on calling a listener that
    // is gone.
    EntityManager::getInstance().addDestroyedEntityListener(this);
    TransformComponent::setStaysOnReset(&isDeadBody);
}

BTSystem::~BTSystem() {
    EntityManager::getInstance().removeDestroyedEntityListener(this);
    for (BehaviourTree* tree : treeDeletionQueue) delete tree;
    for (auto& [entity, position] : alerts) delete position;
}

// All the containers keyed by the entity let go of it here, as do the guards' trees; a new
// container of entity pointers needs its line here too.
void BTSystem::onEntityDestroyed(Entity* entity) {
    clearAlert(entity);
    deadBodies.erase(entity);
    entityDeletionQueue.erase(entity);
    forgetInGuardTrees(entity, true);
}

void BTSystem::forgetInGuardTrees(Entity* entity, bool destroyed) {
    for (auto [owner, component] : EntityManager::getInstance().getComponents<BTComponent>()) {
        (void)owner;
        // Trees that are not built on BTCommon, and components without a tree, give null and are
        // passed over.
        if (auto* guard = dynamic_cast<BTCommon*>(component->tree)) guard->forgetEntity(entity, destroyed);
    }
}

void BTSystem::update(float seconds) {
    EntityManager& entities = EntityManager::getInstance();
    // One at a time: destroying an entity takes its queued children out of the queue with it.
    while (!entityDeletionQueue.empty()) {
        Entity* entity = *entityDeletionQueue.begin();
        // The entry leaves the set before the entity is destroyed, because onEntityDestroyed
        // erases from this same set. No iterator is kept across that call.
        entityDeletionQueue.erase(entityDeletionQueue.begin());
        entities.destroyEntity(entity, true);
    }
    for (BehaviourTree* tree : treeDeletionQueue) delete tree;
    treeDeletionQueue.clear();

    // The player's kill raises the flag before this update: the guards see it in this one only.
    if (murderFlag) {
        // The first update after the kill sets murderSeen and the guards run with the flag up; the
        // second lowers both before any guard runs.
        if (murderSeen) murderFlag = murderSeen = false;
        else murderSeen = true;
    }

    ComponentsOf<BTComponent> components = entities.getComponents<BTComponent>();
    if (components.empty()) return;
    // Looked up once, ahead of the loop, so that the components ticked below share one value for
    // this update.
    playerWaypoint = WaypointGraph::getInstance().findNearestNode(entities.getPlayerPosition());
    for (auto [entity, component] : components) {
        if (!entity->active || !component->enabled) continue;
        component->update(seconds);
        updateEnemyLighting(entity, seconds);
    }
}

void BTSystem::updateEnemyLighting(Entity* entity, float seconds) {
    if (entity->tag == "CROW" || entity->tag == "CINE_SEQ" || entity->tag == "GODDESS") return;
    TransformComponent* transform = EntityManager::getInstance().getComponent<TransformComponent>(entity);
    if (!transform || !transform->getPosition()) return;
    const btVector3 position = *transform->getPosition();
    LightManager& lights = LightManager::getInstance();
    int lightState = 1;
    // The point light is asked first and wins: a guard lit by both kinds gets 3 and not 2. One lit
    // by neither keeps 1.
    if (lights.isLitByPointLight(position, 3.0f))
        lightState = 3;
    else if (lights.isLitByDirectionalLight(position - btVector3(0, 0.6f, 0)))
        lightState = 2;
    if (auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(entity)) data->litState = lightState;
    shadeEnemy(entity, lightState, seconds);
}

void BTSystem::shadeEnemy(Entity* entity, int lightState, float seconds) {
    ModelComponent* model = EntityManager::getInstance().getComponent<ModelComponent>(entity);
    if (!model) return;
    Vector4& tint = model->tint;
    if (lightState == 1) {
        model->setTechnique("tech_skin");
        // At 3 per second the fade from 1 to 0.25 takes a quarter of a second. The three channels
        // move by the same amount, so y alone decides when the limit is reached.
        tint.x -= 3.0f * seconds;
        tint.y -= 3.0f * seconds;
        tint.z -= 3.0f * seconds;
        if (tint.y < 0.25f) tint = Vector4(0.25f, 0.25f, 0.25f, 1.0f);
    } else {
        // States 2 and 3 are shaded alike; the difference between them lives on in litState.
        model->setTechnique("tech_skin_dirLight");
        tint.x += 3.0f * seconds;
        tint.y += 3.0f * seconds;
        tint.z += 3.0f * seconds;
        if (tint.y > 1.0f) tint = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void BTSystem::setAlert(Entity* enemy, const Vector4& position) {
    auto found = alerts.find(enemy);
    // A known enemy's position is overwritten in place, so there is one allocation per enemy and
    // its address stays the same until the alert is cleared.
    if (found != alerts.end()) *found->second = position;
    else alerts[enemy] = new Vector4(position);
}

void BTSystem::clearAlert(Entity* enemy) {
    auto found = alerts.find(enemy);
    if (found == alerts.end()) return;
    delete found->second;
    alerts.erase(found);
}

void BTSystem::addDeadBody(Entity* entity) { deadBodies.insert(entity); }

void BTSystem::forgetDeadBody(Entity* entity) { deadBodies.erase(entity); }

void BTSystem::queueEntityDeletion(Entity* entity) {
    // The queue is a set, so asking twice for the same entity destroys it once.
    if (entity) entityDeletionQueue.insert(entity);
}

void BTSystem::queueTreeDeletion(BehaviourTree* tree) {
    if (tree) treeDeletionQueue.insert(tree);
}

// The tree is not deleted, so whoever cancels has to see to its end.
void BTSystem::cancelTreeDeletion(BehaviourTree* tree) { treeDeletionQueue.erase(tree); }

// Takes a guard out of play without destroying it: the entity and its components stay, switched
// off and moved far below the level.
void BTSystem::disableEnemy(Entity* entity) {
    if (!entity) return;
    EntityManager& entities = EntityManager::getInstance();
    if (BTComponent* component = entities.getComponent<BTComponent>(entity)) component->enabled = false;
    forgetDeadBody(entity);
    // Nobody hears the warning of a guard that has left the world, nor goes on looking at it.
    clearAlert(entity);
    // Other guards forget it first. Its own partner pointer outlasts this, which lets the release
    // further down still reach the former partner.
    forgetInGuardTrees(entity, false);
    entity->active = false;
    if (auto* enemyData = entities.getComponent<EnemyDataComponent>(entity)) enemyData->enabled = false;
    if (TransformComponent* transform = entities.getComponent<TransformComponent>(entity)) {
        Matrix& local = *transform->local;
        local._41 = 0.0f;
        local._42 = -1000.0f;
        local._43 = 0.0f;
        // The initial placement is overwritten as well, so the old spot isn't kept there.
        transform->initial = local;
    }
    if (BTComponent* component = entities.getComponent<BTComponent>(entity))
        if (auto* gatekeeper = dynamic_cast<BTGatekeeper*>(component->tree)) {
            // This must come before the tree is replaced, as the partner is known only to that
            // tree. A partner that was talking joins a chase.
            gatekeeper->setTalkPartner(nullptr, false, true);
            component->replaceTree(nullptr);
        }
    // The player no longer looks at it as a target.
    clearPlayerLookTarget();
}

void BTSystem::clear() {
    for (auto& [entity, position] : alerts) delete position;
    alerts.clear();
    deadBodies.clear();
    // Queued entities are merely dropped from the list here, not destroyed, whereas the queued
    // trees are deleted.
    entityDeletionQueue.clear();
    for (BehaviourTree* tree : treeDeletionQueue) delete tree;
    treeDeletionQueue.clear();
}

void BTSystem::renderDebug() {
    for (auto [entity, component] : EntityManager::getInstance().getComponents<BTComponent>())
        if (component->enabled) component->renderDebug();
}
