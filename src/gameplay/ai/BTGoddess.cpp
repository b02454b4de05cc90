/*
 * Stages a figure with two entities, a bird and a goddess, of which the birth hides the first and
 * shows the second. Callers raise request flags, and the tree's conditions read them on a later
 * tick: vanishing comes first, then teaching, then waiting as the bird. The birth sets isTeaching,
 * which moves the tree from the waiting branch to the teaching one. setEntities has to supply the
 * entities first, as the actions work through the pointers it stores; where one is missing, the
 * steps that need it are skipped.
 */
#include "gameplay/ai/BTGoddess.h"

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/Entity.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/character/AnimationComponent.h"

namespace {

// The glow of her coming and going.
constexpr int sparkleKind = 12;
// The height by which the entity factory raised the bird above her place.
constexpr float birdRaise = 0.8f;

AnimationComponent* animationOf(Entity* entity) {
    return entity ? EntityManager::getInstance().getComponent<AnimationComponent>(entity) : nullptr;
}

}  // namespace

BTGoddess::BTGoddess(Entity* owner) : BehaviourTree(owner) {
    buildTree();
    turnRate = 0.03f;
    placeNames.push_back("g001");
    placeNames.push_back("g002");
    lookDirection.setValue(0, 0, 0);
}

void BTGoddess::buildTree() {
    createRoot("goddess", BTNode::PRIORITY);
    // Standing first under the root, a request to vanish wins over both teaching and waiting.
    addChild("goddess", "poof", BTNode::ACTION, condition(&BTGoddess::poofCondition), action(&BTGoddess::poof));
    addChild("goddess", "teaching", BTNode::PRIORITY, condition(&BTGoddess::teaching));
    addChild("teaching", "givePowers", BTNode::ACTION, condition(&BTGoddess::givePowersCondition),
             action(&BTGoddess::succeed));
    addChild("teaching", "change_place", BTNode::SEQUENCE, condition(&BTGoddess::change_place));
    addChild("change_place", "dissappear", BTNode::ACTION, nullptr, action(&BTGoddess::dissappear));
    addChild("change_place", "appear", BTNode::ACTION, nullptr, action(&BTGoddess::succeed));
    // Without a condition and last in its branch, this is what she does between requests.
    addChild("teaching", "idleGoddess", BTNode::ACTION, nullptr, action(&BTGoddess::idleGoddess));
    addChild("goddess", "waiting", BTNode::PRIORITY);
    addChild("waiting", "born_seq", BTNode::SEQUENCE, condition(&BTGoddess::born_seq));
    addChild("born_seq", "flyToPlace", BTNode::ACTION, nullptr, action(&BTGoddess::flyToPlace));
    addChild("born_seq", "beBorn", BTNode::ACTION, nullptr, action(&BTGoddess::beBorn));
    addChild("waiting", "idleCrow", BTNode::ACTION, nullptr, action(&BTGoddess::succeed));
}

void BTGoddess::setEntities(Entity* goddessCrow, Entity* goddess) {
    EntityManager& entities = EntityManager::getInstance();
    crowFormEntity = goddessCrowForm = goddessCrow;
    goddessEntity = goddessModel = goddess;
    // The transforms are looked up once and kept, so setEntities must be called again if either
    // entity is replaced.
    crowFormTransform = goddessCrow ? entities.getComponent<TransformComponent>(goddessCrow) : nullptr;
    goddessTransform = goddess ? entities.getComponent<TransformComponent>(goddess) : nullptr;
    if (AnimationComponent* bird = animationOf(goddessCrow)) bird->blendCycle("idle", 1.0f, 0.0f);
    if (AnimationComponent* her = animationOf(goddess)) her->blendCycle("flying", 1.0f, 0.0f);
}

void BTGoddess::setLookAtPoint(const btVector3& point) {
    if (!goddessTransform) return;
    btVector3 direction = point - *goddessTransform->getPosition();
    direction.setY(0);
    // This keeps normalized() from dividing by a length near zero; the limit is on the square, so
    // it stands for a distance of 0.000001.
    if (direction.length2() < 1e-12f) return;
    lookDirection = direction.normalized();
}

bool BTGoddess::givePowersCondition() {
    if (!givePowersRequested) return false;
    // Lowering the flag inside the test makes one request count for one pass. Testing the
    // condition a second time for the same request would find nothing.
    givePowersRequested = false;
    return true;
}

bool BTGoddess::change_place() {
    if (!changePlaceRequested) return false;
    changePlaceRequested = false;
    // With no places left the request is still used up, but the branch is refused and she goes on
    // idling.
    return !placeNames.empty();
}

int BTGoddess::flyToPlace() {
    AnimationComponent* bird = animationOf(crowFormEntity);
    // RUNNING holds the sequence here while the bird plays "reborn", so beBorn waits for its end.
    // A bird without an animation component doesn't hold it up.
    return bird && bird->isActionOn("reborn") ? RUNNING : DONE;
}

int BTGoddess::beBorn() {
    if (crowFormEntity) crowFormEntity->active = false;
    if (goddessEntity) goddessEntity->active = true;
    if (goddessTransform && crowFormTransform) {
        // Where the bird is, lowered along its own up by the height it was raised.
        Matrix placement = *crowFormTransform->local;
        for (int i = 0; i < 3; ++i) placement.m[3][i] -= birdRaise * placement.m[i][1];
        *goddessTransform->local = placement;
    }
    // The glow comes after the placement has been copied, so it shows where she now stands.
    if (goddessTransform) sparkle(*goddessTransform->getPosition());
    // From here the teaching branch stands before the waiting one. That keeps the birth from
    // running again, although birthRequested stays raised.
    isTeaching = true;
    return DONE;
}

bool BTGoddess::vanishingDone() {
    AnimationComponent* her = animationOf(goddessEntity);
    if (her && her->releaseAction("disappear")) return true;
    return !her || her->getAnimationDuration("disappear") <= 0.0f;
}

int BTGoddess::dissappear() {
    // The steps below wait until the animation has ended, so she isn't seen jumping to the new
    // place.
    if (!vanishingDone()) return RUNNING;
    // This glow marks the place she leaves, so it must come before the move.
    if (goddessTransform) sparkle(*goddessTransform->getPosition());
    if (placeNames.empty()) return DONE;
    Entity* player = World::getInstance()->player;
    auto* points = player ? EntityManager::getInstance().getComponent<PlayerControllerComponent>(player) : nullptr;
    const Matrix* place = points ? points->getNamedPoint(placeNames.front().c_str()) : nullptr;
    // The name is dropped whether or not the level knows it. If "g001" is not found, the next
    // request tries "g002" instead of failing on the same name again.
    placeNames.pop_front();
    // A place the level does not name leaves her where she is.
    if (place && goddessTransform) *goddessTransform->local = *place;
    return DONE;
}

int BTGoddess::poof() {
    if (!goddessEntity) return DONE;
    AnimationComponent* her = animationOf(goddessEntity);
    // poofRequested stays raised, so this action runs again on later ticks. It returns DONE while
    // the animation plays and acts on the tick that releases it.
    bool gone = her && her->releaseAction("disappear");
    // Without the animation she goes at once, the first time only.
    if (!gone && goddessEntity->active && (!her || her->getAnimationDuration("disappear") <= 0.0f)) gone = true;
    if (gone) {
        // Once she is inactive, the fallback above no longer holds, so the glow isn't repeated on
        // each tick.
        goddessEntity->active = false;
        if (goddessTransform) sparkle(*goddessTransform->getPosition());
    }
    return DONE;
}

int BTGoddess::idleGoddess() {
    if (!goddessTransform) return DONE;
    // A direction set by setLookAtPoint takes precedence over the player and lasts until another
    // one replaces it.
    if (!lookDirection.isZero()) {
        goddessTransform->turnTowardDirection(lookDirection, turnRate);
        return DONE;
    }
    Entity* player = World::getInstance()->player;
    auto* playerTransform = player ? EntityManager::getInstance().getComponent<TransformComponent>(player) : nullptr;
    if (!playerTransform || !playerTransform->getWorldMatrix()) return DONE;
    const btVector3 toPlayer = *playerTransform->getPosition() - *goddessTransform->getPosition();
    // When both stand on the same spot there is no direction, and normalizing a zero vector would
    // divide by zero.
    if (toPlayer.length2() > 0.0f) goddessTransform->turnTowardDirection(toPlayer.normalized(), turnRate);
    return DONE;
}

void BTGoddess::sparkle(const btVector3& at) {
    EntityFactory::getInstance().createParticleEffect(Vector3(at.x(), at.y(), at.z()), sparkleKind, nullptr,
                                                      Vector3(0, 0, 0), Vector3(0, 0, 0));
}

void BTGoddess::renderDebug() {
    drawDebugText(float(application.width * 3 / 5), 370, 0xFF0000FF, "goddess state: %s", lastActionName.c_str());
}
