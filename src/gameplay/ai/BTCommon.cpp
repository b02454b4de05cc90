#include "gameplay/ai/BTCommon.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/character/AnimationComponent.h"

BTCommon::BTCommon(Entity* owner) : BehaviourTree(owner) {
    EntityManager& entities = EntityManager::getInstance();
    enemyData = new EnemyDataComponent(owner, entities.getComponent<TransformComponent>(owner));
    entities.addComponent(enemyData, owner);
    BTCommon::reset();
}

void BTCommon::reset() {
    corpsePoint.setValue(0, 0, 0);
    allyPoint.setValue(0, 0, 0);
    trackingTarget = trackingPlayer = swordDrawn = playerKilled = stopSearchingFlag = turnStarted = false;
    corpse = nullptr;
    joinChase = false;
}

void BTCommon::buildSharedBranches(const std::string& r) {
    using T = BTCommon;
    const Condition shut = condition(&T::shutUntilSensesExist);
    createRoot(r, BTNode::PRIORITY);

    addChild(r, "panic_sequence", BTNode::SEQUENCE, shut);
    for (const char* step : {"fall", "beScared", "standUp"}) addChild("panic_sequence", step, BTNode::ACTION);

    addChild(r, "takeDamage", BTNode::ACTION, condition(&T::takeDamageCondition), action(&T::takeDamage));
    addChild("takeDamage", "die", BTNode::ACTION, nullptr, action(&T::die));
    addChild(r, "attack", BTNode::ACTION, shut);

    addChild(r, "choose_strategy", BTNode::PRIORITY, shut);
    addChild("choose_strategy", "alert_and_chase", BTNode::PRIORITY);
    addChild("alert_and_chase", "alertAllies", BTNode::ACTION);
    addChild("alert_and_chase", "unsheathe_and_chase", BTNode::PRIORITY);
    addChild("unsheathe_and_chase", "unsheathe", BTNode::ACTION);
    addChild("unsheathe_and_chase", "chasePlayer", BTNode::ACTION);
    addChild("choose_strategy", "unsheathe_and_chase2", BTNode::PRIORITY);
    addChild("unsheathe_and_chase2", "unsheathe2", BTNode::ACTION);
    addChild("unsheathe_and_chase2", "chasePlayer2", BTNode::ACTION);

    addChild(r, "track_target", BTNode::PRIORITY, condition(&T::trackTarget));
    addChild("track_target", "trackNextPoint", BTNode::ACTION, condition(&T::pathToTrack), action(&T::trackNextPoint));
    addChild("track_target", "stopTracking", BTNode::ACTION);

    addChild(r, "look_corpse", BTNode::PRIORITY, condition(&T::corpseToLookAt));
    addChild("look_corpse", "go_and_look_corpse", BTNode::PRIORITY);
    addChild("go_and_look_corpse", "lookAtCorpse_a", BTNode::ACTION);
    addChild("go_and_look_corpse", "goToCorpse", BTNode::ACTION);
    addChild("look_corpse", "lookAtCorpse_b", BTNode::ACTION);

    addChild(r, "remember_corpse", BTNode::SEQUENCE, shut);
    addChild("remember_corpse", "rememberCorpse", BTNode::ACTION, nullptr, action(&T::succeed));
    addChild("remember_corpse", "unsheatheIfHasTo2", BTNode::ACTION);

    addChild(r, "look_and_decide", BTNode::SEQUENCE, shut);
    addChild("look_and_decide", "lookToAlly", BTNode::ACTION);
    addChild("look_and_decide", "alerted_decide", BTNode::PRIORITY);
    addChild("alerted_decide", "go_with_ally", BTNode::SEQUENCE);
    addChild("go_with_ally", "unsheatheIfHasTo", BTNode::ACTION);
    addChild("go_with_ally", "goWithAlly", BTNode::ACTION);
    addChild("alerted_decide", "ignoreWarning", BTNode::ACTION, nullptr, action(&T::succeed));

    addChild(r, "search_and_go", BTNode::SEQUENCE, shut);
    addChild("search_and_go", "lookAtSoundSource", BTNode::ACTION);
    addChild("search_and_go", "goToSoundSource", BTNode::ACTION);

    addChild(r, "lookForPlayer", BTNode::ACTION, condition(&T::playerHalfNoticed));

    addChild(r, "search_player", BTNode::PRIORITY, condition(&T::searchingPlayer));
    addChild("search_player", "stop_searching", BTNode::SEQUENCE);
    addChild("stop_searching", "stopSearching", BTNode::ACTION);
    addChild("stop_searching", "sheathe", BTNode::ACTION);
    addChild("search_player", "lookAt", BTNode::ACTION);
    addChild("search_player", "chooseLookAt", BTNode::ACTION);
}

const std::string& BTCommon::lastNodeName() const {
    static const std::string none;
    return lastNode ? lastNode->name : none;
}

btVector3 BTCommon::position() const { return enemyData->position(); }

void BTCommon::requestPathTo(const btVector3& target, WaypointPath& path) {
    WaypointGraph::getInstance().requestPath(position(), target, path);
}

void BTCommon::forgetEntity(Entity* entity, bool destroyed) {
    if (corpse == entity) {
        corpse = nullptr;
        corpsePoint.setValue(0, 0, 0);
    }
    if (destroyed) rememberedCorpses.erase(entity);
}

bool BTCommon::shutUntilSensesExist() { return false; }

bool BTCommon::takeDamageCondition() { return enemyData->hit; }

int BTCommon::takeDamage() {
    if (!enemyData->dead) return RUNNING;
    setCurrent(findNode("die"));
    return KEEP;
}

int BTCommon::die() {
    // Without an animation there is no death to wait for.
    if (animation && !animation->releaseAction(deathAnimation)) return RUNNING;
    AnimationComponent* shown = animation;
    enemyData->turnIntoCorpse();
    if (shown) shown->enabled = false;
    return DONE;
}

bool BTCommon::trackTarget() { return trackingPlayer || trackingTarget; }

bool BTCommon::pathToTrack() { return !enemyData->path.empty(); }

int BTCommon::trackNextPoint() {
    enemyData->followPath(enemyData->step, enemyData->path);
    return DONE;
}

bool BTCommon::corpseToLookAt() { return !corpsePoint.isZero(); }

bool BTCommon::playerHalfNoticed() { return enemyData->suspicion > enemyData->suspicionThreshold; }

bool BTCommon::searchingPlayer() { return enemyData->searching; }
