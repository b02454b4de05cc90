// The chase along a path to the player, adjusted every tick as the player moves between
// waypoints, and the blow that kills the player within reach.
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/LockableAutomat.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/render/ModelComponent.h"

// Keeps the path's last point on the player. The route is extended or re-aimed while that suffices
// and planned anew only when it doesn't. It returns DONE every tick, so DONE doesn't mean the
// player was reached.
int BTCommon::chasePlayer() {
    EnemyDataComponent& data = *enemyData;
    WaypointPath& path = data.path;
    WaypointGraph& graph = WaypointGraph::getInstance();
    const int w = BTSystem::getInstance().playerWaypoint;
    const btVector3 target = playerPosition();
    if (path.empty()) {
        requestPathTo(target, path);
    } else if (w == data.chaseWaypoint || w < 0) {
        // Without a waypoint near the player the chase heads straight for it.
        path.back() = target;
    } else if (!PhysicsSystem::getInstance().rayTest(path.back(), graph.getNodePosition(w),
                                                     PhysicsSystem::movementRayMask)) {
        // The old end, where the player was, gives way to the new waypoint, and the player's
        // position follows it. A path A, B, P0 becomes A, B, W, P1.
        path.back() = graph.getNodePosition(w);
        path.push_back(target);
    } else {
        // A new plan in place of the old one, which led where the player no longer is.
        path.clear();
        requestPathTo(target, path);
    }
    // Stored even when it is -1, so a player who comes back near a waypoint counts as having
    // changed waypoint and the way there is tested again.
    data.chaseWaypoint = w;
    data.followPath(data.step, path);
    return DONE;
}

// The player() test matters because playerPosition() gives the origin when there is no player, and
// a guard standing near the origin would otherwise be in reach.
bool BTCommon::attackCondition() {
    return enemyData->seesPlayer && swordDrawn && player() &&
           manhattanDistanceXZ(position(), playerPosition()) <= enemyData->attackRange &&
           playerVisibility() != ShadowActionsComponent::Teleporting;
}

// Never returns DONE: the guard stays in this action after the kill, and also while there is
// nothing it can strike.
int BTCommon::attack() {
    if (playerKilled) return RUNNING;
    EntityManager& entities = EntityManager::getInstance();
    Entity* victim = player();
    auto* automaton = entities.getComponent<AutomatComponent>(victim);
    auto* aut = automaton ? dynamic_cast<LockableAutomat*>(automaton->automat) : nullptr;
    if (!aut) return RUNNING;
    const std::string& state = aut->getState();
    // The player is already dying or held in a silent murder, so the guard only takes up its
    // fighting idle. playerKilled stays false, and the state is looked at again next tick.
    if (state == "dying" || state == "silentMurder") {
        if (animation) animation->blendCycle("idle_fight", 1.0f, 0.5f);
        return RUNNING;
    }
    // Set before the death sequence, so that this guard runs it once.
    playerKilled = true;
    playOneShot("death2", 0.0f, 0.0f, true);
    if (TransformComponent* transform = entities.getComponent<TransformComponent>(victim))
        transform->turnToward(position(), 1000.0f);
    if (AnimationComponent* shown = entities.getComponent<AnimationComponent>(victim)) {
        shown->setKillName("death2");
        shown->fadeOutAllActions(0.01f);
        shown->executeAction("dying", 0.0f, 0.0f, 1.0f, true);
        shown->fadeOutLookAt(0.0f);
        shown->fadeOutArmIk(0.0f);
    }
    World::getInstance()->toggleDeathCamera();
    aut->stopMovement();
    // This is the state tested above, which keeps another guard from killing the same player
    // again.
    aut->changeState("dying");
    auto* shadow = entities.getComponent<ShadowActionsComponent>(victim);
    if (shadow && shadow->enabled) shadow->disableAiming();
    const btVector3 at = playerPosition();
    Entity* effect = EntityFactory::getInstance().createParticleEffect(
        Vector3(at.x(), at.y(), at.z()), 14, entities.getComponent<ModelComponent>(victim), Vector3(0, 0, 0),
        Vector3(0, 0, 0));
    if (effect) effect->name = "shadow_dead";
    return RUNNING;
}
