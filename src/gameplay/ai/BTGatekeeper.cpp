/*
 * Runs the branch of a guard tied to one post. Coming back from another branch, the tree plans a
 * path to the post, follows it, turns to the post's direction and then switches between two timed
 * idles, or talks while a bound partner is calm too. The conditions steer by the name of the node
 * that ran last and by the flags pathToPost and secondIdle, which the actions change, so renaming
 * a node means changing the name lists as well.
 */
#include "gameplay/ai/BTGatekeeper.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "platform/clock/Clock.h"
#include "platform/math/Matrix.h"

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (name == candidate) return true;
    return false;
}

// The -1 for a missing entity or missing data can't equal the calm state 0, so talk() fails for
// such a partner.
int alertOf(Entity* entity) {
    auto* data = entity ? EntityManager::getInstance().getComponent<EnemyDataComponent>(entity) : nullptr;
    return data ? data->alertState : -1;
}

}  // namespace

BTGatekeeper::BTGatekeeper(Entity* owner) : BTCommon(owner) {
    using T = BTGatekeeper;
    buildSharedBranches("enemy_gatekeeper");
    // The order of the children matters: path, walk and turn come before talking, and the idle
    // without a condition comes last as the fallback.
    addChild("enemy_gatekeeper", "gatekeeping", BTNode::PRIORITY);
    addChild("gatekeeping", "generatePathToGK", BTNode::ACTION, condition(&T::generatePathToGKCondition),
             action(&T::generatePathToGK));
    addChild("gatekeeping", "goToGKPlace", BTNode::ACTION, condition(&T::goToGKPlaceCondition), action(&T::goToGKPlace));
    addChild("gatekeeping", "lookAtGK", BTNode::ACTION, condition(&T::lookAtGKCondition), action(&T::lookAtGK));
    addChild("gatekeeping", "talk", BTNode::PRIORITY, condition(&T::talk));
    // The talking itself is the animation that the change of action starts.
    addChild("talk", "talkLeft", BTNode::ACTION, condition(&T::talkLeftCondition), action(&T::succeed));
    addChild("talk", "talkRight", BTNode::ACTION, nullptr, action(&T::succeed));
    addChild("gatekeeping", "idle2", BTNode::ACTION, condition(&T::idle2Condition), action(&T::idle2));
    addChild("gatekeeping", "idle", BTNode::ACTION, nullptr, action(&T::idle));
}

// A missing entity, component or tree and a tree of another kind all give null, since dynamic_cast
// passes null through.
BTGatekeeper* BTGatekeeper::of(Entity* entity) {
    BTComponent* component = entity ? EntityManager::getInstance().getComponent<BTComponent>(entity) : nullptr;
    return component ? dynamic_cast<BTGatekeeper*>(component->tree) : nullptr;
}

void BTGatekeeper::setPostPosition(const btVector3& position) {
    postPosition.setValue(position.x(), position.y(), position.z());
}

void BTGatekeeper::setLookAtPoint(const btVector3& point) {
    // The height is dropped before the length is taken. From a post at (2, 0, 3), the point (2, 5,
    // 7) gives (0, 0, 4) and so the direction (0, 0, 1).
    btVector3 direction(point.x() - postPosition.x(), 0.0f, point.z() - postPosition.z());
    const float length = direction.length();
    postDirection = length > 0.0f ? direction / length : btVector3(0, 0, 0);
}

void BTGatekeeper::setTalkPartner(Entity* newPartner, bool mutual, bool release) {
    // Null passes this test, because it is the request to unbind. A partner that gets through is a
    // gatekeeper, which is why its tree is used below without a null check.
    if (newPartner && (newPartner == owner || !of(newPartner))) return;
    if (release && partner) {
        if (BTGatekeeper* former = of(partner)) {
            // The nested calls pass false for both flags, so neither guard calls back and the
            // recursion ends after one step.
            former->setTalkPartner(nullptr, false, false);
            if (isOneOf(former->lastNodeName(), {"talkLeft", "talkRight"})) former->joinChase = true;
        }
    }
    partner = newPartner;
    if (!partner) return;
    BTGatekeeper* other = of(partner);
    if (mutual) other->setTalkPartner(owner, false, false);
    // The side of the partner's post seen from this post, facing the post's direction (the
    // sign does not need the vector between the posts made a unit one).
    const btVector3 d = other->postPosition - postPosition;
    const btVector3& f = postDirection;
    // With the post facing (0, 0, 1) and the partner 3 units along +x, this is 3 * 1 - 0 * 0 = 3,
    // so the partner counts as being on the left.
    if (d.x() * f.z() - d.z() * f.x() > 0.0f) partnerOnLeft = true;
}

void BTGatekeeper::forgetEntity(Entity* entity, bool destroyed) {
    BTCommon::forgetEntity(entity, destroyed);
    // The pointer is not owned; kept past the entity's end, it would be followed by talk() on a
    // later tick.
    if (partner == entity) partner = nullptr;
}

bool BTGatekeeper::generatePathToGKCondition() {
    // True when the last node lies outside this branch's own steps, so the path is planned once on
    // each return and not on every tick.
    return !isOneOf(lastNodeName(), {"generatePathToGK", "goToGKPlace", "lookAtGK", "idle", "idle2", "talkLeft", "talkRight"});
}

int BTGatekeeper::generatePathToGK() {
    // A new plan in place of what is left of an earlier one.
    postPath.clear();
    requestPathTo(postPosition, postPath);
    pathToPost = true;
    return DONE;
}

bool BTGatekeeper::goToGKPlaceCondition() { return pathToPost; }

int BTGatekeeper::goToGKPlace() {
    enemyData->followPath(enemyData->step, postPath);
    // A path that is empty from the start also ends the walk here, after one tick.
    if (postPath.empty()) pathToPost = false;
    return DONE;
}

bool BTGatekeeper::lookAtGKCondition() {
    // Without a direction to face there is nothing to turn to.
    if (postDirection.isZero() || !enemyData->transform) return false;
    btVector3 front;
    enemyData->transform->getFrontFlipX(front);
    // For unit vectors a product of 0.95 is an angle of about 18 degrees; nearer than that the
    // guard counts as facing its direction and the tree moves on to talking or idling.
    return front.x() * postDirection.x() + front.y() * postDirection.y() + front.z() * postDirection.z() < 0.95f;
}

int BTGatekeeper::lookAtGK() {
    enemyData->transform->turnTowardDirection(postDirection, enemyData->turnRate * enemyData->step);
    return DONE;
}

bool BTGatekeeper::talk() {
    // Asking for an idle or talk node as the last one keeps the guard from talking until it has
    // walked back and turned.
    return partner && enemyData->alertState == 0 && alertOf(partner) == 0 &&
           isOneOf(lastNodeName(), {"idle", "idle2", "talkLeft", "talkRight"});
}

bool BTGatekeeper::talkLeftCondition() { return partnerOnLeft; }

bool BTGatekeeper::idle2Condition() { return secondIdle; }

int BTGatekeeper::idle2() {
    if (lastNodeName() != "idle2") {
        // The first tick draws 7, 8 or 9 seconds and later ticks count them down. Both idles share
        // the one timer, so each starts it anew on entry.
        idleTimer.start(float(platform::clock::rand() % 3) + 7.0f);
    } else if (idleTimer.advance(enemyData->step)) {
        idleTimer.stop();
        secondIdle = false;
    }
    enemyData->refreshEyePoint();
    return DONE;
}

int BTGatekeeper::idle() {
    if (lastNodeName() != "idle") {
        idleTimer.start(float(platform::clock::rand() % 6) + 12.0f);
    } else if (enemyData->alertState == 1 || enemyData->alertState == 2) {
        // In these alert states the timer is not advanced, so the second idle can't begin.
        // Otherwise it follows after 12 to 17 seconds.
        secondIdle = false;
    } else if (idleTimer.advance(enemyData->step)) {
        idleTimer.stop();
        secondIdle = true;
    }
    enemyData->refreshEyePoint();
    return DONE;
}

void postGatekeeperAtSpawn(BTComponent* component, const Matrix& spawn) {
    BTGatekeeper* gatekeeper = component ? dynamic_cast<BTGatekeeper*>(component->tree) : nullptr;
    if (!gatekeeper) return;
    const btVector3 position(spawn._41, spawn._42, spawn._43);
    const btVector3 front(-spawn._31, spawn._32, spawn._33);
    // The post goes first, because setLookAtPoint measures the direction from postPosition. An
    // unrotated spawn gives the front (0, 0, 1).
    gatekeeper->setPostPosition(position);
    gatekeeper->setLookAtPoint(position + front);
}
