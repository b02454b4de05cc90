/*
 * Does the arithmetic on the player's life, each way of changing it with its own limit, and keeps
 * matrices by name.
 */
#include "gameplay/player/PlayerControllerComponent.h"

PlayerControllerComponent::PlayerControllerComponent(Entity* owner) : Component(owner) {}

void PlayerControllerComponent::reset() {
    life = maxLife;
    noiseRadiusSq = 0.0f;
}

void PlayerControllerComponent::addNamedPoint(const char* name, const Matrix& m) { namedPoints.emplace(name, m); }

const Matrix* PlayerControllerComponent::getNamedPoint(const char* name) const {
    auto found = namedPoints.find(name);
    return found != namedPoints.end() ? &found->second : nullptr;
}

// A step that would reach 0 is skipped whole: with a drain of 0.4, a life of 0.5 drops to about
// 0.1 and then stays there.
void PlayerControllerComponent::drainLife() {
    const float drained = life - lightDrainPerStep;
    if (drained > 0.0f) life = drained;
}

void PlayerControllerComponent::regenerateLife() {
    if (!regenerationEnabled) return;
    life += regenerationPerStep;
    if (life > maxLife) life = maxLife;
}

void PlayerControllerComponent::changeLife(float amount) {
    life += amount;
    if (life > maxLife) life = maxLife;
    if (life < 0.0f) life = 0.0f;
}
