/*
 * Wires the conditions and actions of a guard into one tree of named nodes, and supplies the small
 * ones: taking damage, dying, stepping along a tracked path. Conditions read flags and points kept
 * in the tree or in enemyData, so a branch becomes eligible when such a value is set and drops out
 * when it is cleared. A zero corpsePoint stands for no corpse. The constructor creates enemyData
 * first, because the conditions dereference it unchecked.
 */
#include "gameplay/ai/BTCommon.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/character/AnimationComponent.h"

BTCommon::BTCommon(Entity* owner) : BehaviourTree(owner) {
    EntityManager& entities = EntityManager::getInstance();
    enemyData = new EnemyDataComponent(owner, entities.getComponent<TransformComponent>(owner));
    entities.addComponent(enemyData, owner);
    // The call is bound to this class: a derived part does not exist yet during this constructor,
    // so a kind with state of its own has to initialise it itself.
    BTCommon::reset();
}

void BTCommon::reset() {
    corpsePoint.setValue(0, 0, 0);
    allyPoint.setValue(0, 0, 0);
    trackingTarget = trackingPlayer = swordDrawn = playerKilled = stopSearchingFlag = turnStarted = false;
    corpse = nullptr;
    joinChase = false;
    // A warning posted just before a respawn would otherwise stay posted for good, calling every
    // guard near it to a chase.
    BTSystem::getInstance().clearAlert(owner);
}

// Parents are given by name, so a node is added before its children, and an action used in two
// places gets two node names, such as unsheathe and unsheathe2. Under a PRIORITY node the order of
// the calls is the order of preference, and a child without a condition serves as the fallback
// after its siblings.
void BTCommon::buildSharedBranches(const std::string& r) {
    using T = BTCommon;
    createRoot(r, BTNode::PRIORITY);

    addChild(r, "panic_sequence", BTNode::SEQUENCE, condition(&T::panic_sequence));
    addChild("panic_sequence", "fall", BTNode::ACTION, nullptr, action(&T::fall));
    addChild("panic_sequence", "beScared", BTNode::ACTION, nullptr, action(&T::beScared));
    addChild("panic_sequence", "standUp", BTNode::ACTION, nullptr, action(&T::standUp));

    addChild(r, "takeDamage", BTNode::ACTION, condition(&T::takeDamageCondition), action(&T::takeDamage));
    // This node hangs below an action, not a selector: takeDamage jumps to it by looking up "die",
    // so the name must match there.
    addChild("takeDamage", "die", BTNode::ACTION, nullptr, action(&T::die));
    addChild(r, "attack", BTNode::ACTION, condition(&T::attackCondition), action(&T::attack));

    addChild(r, "choose_strategy", BTNode::PRIORITY, condition(&T::choose_strategy));
    addChild("choose_strategy", "alert_and_chase", BTNode::PRIORITY, condition(&T::alertAndChase));
    addChild("alert_and_chase", "alertAllies", BTNode::ACTION, condition(&T::allyNotAlerted), action(&T::alertAllies));
    addChild("alert_and_chase", "unsheathe_and_chase", BTNode::PRIORITY);
    addChild("unsheathe_and_chase", "unsheathe", BTNode::ACTION, condition(&T::swordSheathed), action(&T::unsheathe));
    addChild("unsheathe_and_chase", "chasePlayer", BTNode::ACTION, nullptr, action(&T::chasePlayer));
    // The same draw-then-chase pair as above, for when alertAndChase does not hold. The sword
    // comes first while swordSheathed holds, then the chase.
    addChild("choose_strategy", "unsheathe_and_chase2", BTNode::PRIORITY);
    addChild("unsheathe_and_chase2", "unsheathe2", BTNode::ACTION, condition(&T::swordSheathed), action(&T::unsheathe));
    addChild("unsheathe_and_chase2", "chasePlayer2", BTNode::ACTION, nullptr, action(&T::chasePlayer));

    addChild(r, "track_target", BTNode::PRIORITY, condition(&T::trackTarget));
    addChild("track_target", "trackNextPoint", BTNode::ACTION, condition(&T::pathToTrack), action(&T::trackNextPoint));
    // Reached once the path has run empty, since pathToTrack then fails.
    addChild("track_target", "stopTracking", BTNode::ACTION, nullptr, action(&T::stopTracking));

    addChild(r, "look_corpse", BTNode::PRIORITY, condition(&T::corpseToLookAt));
    // When firstCorpse holds, the guard walks up until lookAtCorpseNear holds and then looks;
    // otherwise lookAtCorpse_b makes it look without the walk.
    addChild("look_corpse", "go_and_look_corpse", BTNode::PRIORITY, condition(&T::firstCorpse));
    addChild("go_and_look_corpse", "lookAtCorpse_a", BTNode::ACTION, condition(&T::lookAtCorpseNear),
             action(&T::lookAtCorpse));
    addChild("go_and_look_corpse", "goToCorpse", BTNode::ACTION, nullptr, action(&T::goToCorpse));
    addChild("look_corpse", "lookAtCorpse_b", BTNode::ACTION, nullptr, action(&T::lookAtCorpse));

    addChild(r, "remember_corpse", BTNode::SEQUENCE, condition(&T::remember_corpse));
    addChild("remember_corpse", "rememberCorpse", BTNode::ACTION, nullptr, action(&T::succeed));
    addChild("remember_corpse", "unsheatheIfHasTo2", BTNode::ACTION, nullptr, action(&T::unsheatheIfHasTo));

    addChild(r, "look_and_decide", BTNode::SEQUENCE, condition(&T::look_and_decide));
    addChild("look_and_decide", "lookToAlly", BTNode::ACTION, nullptr, action(&T::lookToAlly));
    addChild("look_and_decide", "alerted_decide", BTNode::PRIORITY);
    addChild("alerted_decide", "go_with_ally", BTNode::SEQUENCE, condition(&T::alwaysTrue));
    addChild("go_with_ally", "unsheatheIfHasTo", BTNode::ACTION, nullptr, action(&T::unsheatheIfHasTo));
    addChild("go_with_ally", "goWithAlly", BTNode::ACTION, nullptr, action(&T::goWithAlly));
    addChild("alerted_decide", "ignoreWarning", BTNode::ACTION, nullptr, action(&T::succeed));

    addChild(r, "search_and_go", BTNode::SEQUENCE, condition(&T::search_and_go));
    addChild("search_and_go", "lookAtSoundSource", BTNode::ACTION, nullptr, action(&T::lookAtSoundSource));
    addChild("search_and_go", "goToSoundSource", BTNode::ACTION, nullptr, action(&T::goToSoundSource));

    addChild(r, "lookForPlayer", BTNode::ACTION, condition(&T::playerHalfNoticed), action(&T::lookForPlayer));

    addChild(r, "search_player", BTNode::PRIORITY, condition(&T::searchingPlayer));
    // Stopping is tested before looking around, so a search that is over does not pick another
    // point. Otherwise a set look point is used, and chooseLookAt runs when there is none.
    addChild("search_player", "stop_searching", BTNode::SEQUENCE, condition(&T::stopSearchingCondition));
    addChild("stop_searching", "stopSearching", BTNode::ACTION, nullptr, action(&T::stopSearching));
    addChild("stop_searching", "sheathe", BTNode::ACTION, nullptr, action(&T::sheathe));
    addChild("search_player", "lookAt", BTNode::ACTION, condition(&T::lookPointSet), action(&T::lookAt));
    addChild("search_player", "chooseLookAt", BTNode::ACTION, nullptr, action(&T::chooseLookAt));
}

const std::string& BTCommon::lastNodeName() const {
    // A static string, because the function returns a reference that must outlive the call even
    // when no node has run.
    static const std::string none;
    return lastNode ? lastNode->name : none;
}

btVector3 BTCommon::position() const { return enemyData->position(); }

void BTCommon::requestPathTo(const btVector3& target, WaypointPath& path) {
    // Counted before the request, so a plan that finds no way counts too.
    ++enemyData->plansMade;
    WaypointGraph::getInstance().requestPath(position(), target, path);
}

void BTCommon::forgetEntity(Entity* entity, bool destroyed) {
    if (corpse == entity) {
        corpse = nullptr;
        // The point has to go along with the pointer: corpseToLookAt tests only the point, and
        // would keep the guard heading for a body that is gone.
        corpsePoint.setValue(0, 0, 0);
    }
    // The set holds bare addresses. A new entity could be given the address of a destroyed one and
    // pass for a corpse already remembered.
    if (destroyed) rememberedCorpses.erase(entity);
}

bool BTCommon::takeDamageCondition() { return enemyData->hit; }

int BTCommon::takeDamage() {
    if (!enemyData->dead) return RUNNING;
    // The next node is chosen here by hand, hence KEEP instead of DONE. While the guard lives, the
    // action just stays RUNNING.
    setCurrent(findNode("die"));
    return KEEP;
}

int BTCommon::die() {
    // Without an animation there is no death to wait for.
    if (animation && !animation->releaseAction(deathAnimation)) return RUNNING;
    // Taken before turnIntoCorpse, so that disabling the animation afterwards does not depend on
    // what that call does to this tree.
    AnimationComponent* shown = animation;
    enemyData->turnIntoCorpse();
    if (shown) shown->enabled = false;
    return DONE;
}

bool BTCommon::trackTarget() { return trackingPlayer || trackingTarget; }

bool BTCommon::pathToTrack() { return !enemyData->path.empty(); }

// One call makes one step and reports DONE, so a long walk comes from this node being chosen again
// while points remain.
int BTCommon::trackNextPoint() {
    enemyData->followPath(enemyData->step, enemyData->path);
    return DONE;
}

bool BTCommon::corpseToLookAt() { return !corpsePoint.isZero(); }

// Strictly greater: suspicion equal to the threshold does not turn the guard.
bool BTCommon::playerHalfNoticed() { return enemyData->suspicion > enemyData->suspicionThreshold; }

bool BTCommon::searchingPlayer() { return enemyData->searching; }
