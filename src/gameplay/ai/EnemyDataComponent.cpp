/*
 * Keeps a guard's alert state, speed and eye point in step, and carries the guard through its
 * death. State changes go through setAlertState, which reads a table row per state, and movement
 * goes through moveBy, which renews the eye point. Death takes two steps: onKilled sends the tree
 * to "die", and turnIntoCorpse later swaps that tree for a body's.
 */
#include "gameplay/ai/EnemyDataComponent.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTSystem.h"
#include "graphics/character/AnimationComponent.h"

namespace {

struct AlertLook {
    // Points to a member, so the guard's own tuned value is read when the state changes; null
    // leaves the speed as it is.
    float EnemyDataComponent::*speed;
    uint32_t colour;
    float threshold;  // below 0: unchanged
};

// Indexed by AlertState, so the rows must keep the enum's order and a new state needs a row. Going
// to Suspicious, row 1, sets speed to alertSpeed (1.5 by default) and the threshold to 0.25.
const AlertLook alertLooks[] = {
    {&EnemyDataComponent::patrolSpeed, 0xFFFF0000, 0.5f},
    {&EnemyDataComponent::alertSpeed, 0xFF0000FF, 0.25f},
    {&EnemyDataComponent::alertSpeed, 0xFF00FFFF, 0.25f},
    {&EnemyDataComponent::chaseSpeed, 0xFFFF0000, -1.0f},
    {nullptr, 0xFFFFFFFF, -1.0f},
};

}  // namespace

EnemyDataComponent::EnemyDataComponent(Entity* owner, TransformComponent* transform)
    : Component(owner), transform(transform) {
    refreshEyePoint();
}

btVector3 EnemyDataComponent::position() const {
    const btVector3* p = transform ? transform->getPosition() : nullptr;
    return p ? btVector3(p->x(), p->y(), p->z()) : btVector3(0, 0, 0);
}

void EnemyDataComponent::refreshEyePoint() { eyePoint = position() + btVector3(0, 1.02f, 0); }

void EnemyDataComponent::reset() {
    soundPosition.setValue(0, 0, 0);
    hit = searching = avoiding = false;
    seesPlayer = alertPosted = alliesAlerted = false;
    playerYaw = -1.0f;
    refreshEyePoint();
    // Speed, colour and threshold are set directly, because setAlertState does nothing for a guard
    // that is already Calm.
    speed = patrolSpeed;
    lookPoint.setValue(0, 0, 0);
    alertState = Calm;
    suspicion = 0.0f;
    suspicionThreshold = 0.5f;
    debugColour = 0xFFFF0000;
    sideRayOffsets[0] = 0.5f;
    sideRayOffsets[1] = 0.0f;
    sideRayOffsets[2] = -0.5f;
    // Index 1 is the offset 0, so the first obstacle probe starts from the guard's middle.
    sideRayIndex = 1;
    dead = false;
    litState = 2;
}

void EnemyDataComponent::setAlertState(int state) {
    if (state == alertState || state < 0 || state > Fallen) return;
    const AlertLook& look = alertLooks[state];
    if (look.speed) speed = this->*look.speed;
    debugColour = look.colour;
    if (look.threshold >= 0.0f) suspicionThreshold = look.threshold;
    alertState = state;
}

void EnemyDataComponent::moveBy(const btVector3& delta) {
    if (!transform) return;
    transform->translate(delta);
    refreshEyePoint();
}

void EnemyDataComponent::onKilled() {
    dead = true;
    BTComponent* component = EntityManager::getInstance().getComponent<BTComponent>(owner);
    auto* tree = component ? dynamic_cast<BTCommon*>(component->tree) : nullptr;
    // A body is killed only once.
    if (!tree) return;
    // Current is replaced, so the next tick resumes at "die" whatever the guard was doing.
    tree->setCurrent(tree->findNode("die"));
    auto* animation = EntityManager::getInstance().getComponent<AnimationComponent>(owner);
    const std::string kill = animation ? animation->getKillName() : std::string();
    const bool alerted = alertState == Suspicious || alertState == Searching || alertState == Chasing;
    // A kill named "stab" becomes "stab_sword" for an alerted guard; a Calm one keeps "stab".
    tree->deathAnimation = alerted ? kill + "_sword" : kill;
}

void EnemyDataComponent::turnIntoCorpse() {
    enabled = false;
    BTComponent* component = EntityManager::getInstance().getComponent<BTComponent>(owner);
    if (!component || !dynamic_cast<BTCommon*>(component->tree)) return;
    if (auto* gatekeeper = dynamic_cast<BTGatekeeper*>(component->tree)) gatekeeper->setTalkPartner(nullptr, false, true);
    // A warning the guard posted goes with it, and no other guard keeps it as its partner.
    BTSystem& system = BTSystem::getInstance();
    system.clearAlert(owner);
    system.forgetInGuardTrees(owner, false);
    const btVector3* at = transform ? transform->getPosition() : nullptr;
    // Comes last because the steps above still need the guard's old tree, the gatekeeper's partner
    // above all.
    component->replaceTree(new BTDeadEnemy(owner, at ? *at : btVector3(0, 0, 0)));
}
