// What the guard's senses share: the player as they know it, the line of sight from the guard's
// eye, and the guard's own animations and sounds.
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/character/AnimationComponent.h"

Entity* BTCommon::player() const { return World::getInstance()->player; }

// Gives the origin when the player, its transform or its position is missing, so a caller for whom
// that matters must check player() first.
btVector3 BTCommon::playerPosition() const {
    Entity* p = player();
    TransformComponent* transform = p ? EntityManager::getInstance().getComponent<TransformComponent>(p) : nullptr;
    const btVector3* at = transform ? transform->getPosition() : nullptr;
    return at ? btVector3(at->x(), at->y(), at->z()) : btVector3(0, 0, 0);
}

// A player without the shadow component counts as fully visible. With no player at all, Blended
// makes choose_strategy() let suspicion decay.
int BTCommon::playerVisibility() const {
    Entity* p = player();
    auto* shadow = p ? EntityManager::getInstance().getComponent<ShadowActionsComponent>(p) : nullptr;
    // Without a player nothing is there to be seen.
    if (!p) return ShadowActionsComponent::Blended;
    return shadow ? shadow->visibility : ShadowActionsComponent::Visible;
}

float BTCommon::playerNoiseRadiusSq() const {
    Entity* p = player();
    auto* controller = p ? EntityManager::getInstance().getComponent<PlayerControllerComponent>(p) : nullptr;
    return controller ? controller->noiseRadiusSq : 0.0f;
}

// Squared, so compare it only with squared ranges.
float BTCommon::distanceSq(const btVector3& point) const { return position().distance2(point); }

// The ray starts at the guard's eye, not its position, and a hit means the view is blocked.
bool BTCommon::clearLineTo(const btVector3& point) const {
    return !PhysicsSystem::getInstance().rayTest(enemyData->eyePoint, point, PhysicsSystem::sightRayMask);
}

// The factor multiplies a squared range, so a factor of 4 doubles the distance. Chasing, Fallen
// and Calm guards get the plain range.
float BTCommon::alertedSightRangeSq() const {
    const int alert = enemyData->alertState;
    const bool alerted = alert == EnemyDataComponent::Suspicious || alert == EnemyDataComponent::Searching;
    return enemyData->sightRangeSq * (alerted ? enemyData->alertRangeFactor : 1.0f);
}

void BTCommon::turnTowardPlayer(float rateFactor) {
    // Scaling by the step keeps the turning speed independent of the tick length.
    enemyData->transform->turnToward(playerPosition(), enemyData->turnRate * rateFactor * enemyData->step);
}

void BTCommon::playOneShot(const std::string& name, float fadeIn, float fadeOut, bool autoLock) {
    if (animation) animation->executeAction(name, fadeIn, fadeOut, 1.0f, autoLock);
}

// False without an animation component, so actions that wait for a clip to end finish instead of
// hanging.
bool BTCommon::isPlaying(const std::string& name) const { return animation && animation->isActionOn(name); }

bool BTCommon::isAtFrame(const std::string& name, int frame) const {
    return animation && animation->isActionAtFrame(name, frame);
}

void BTCommon::changeCycle(const std::string& name, float delay) {
    if (!animation) return;
    // The old cycles fade out over the same time as the new one fades in, so they must be cleared
    // before the blend or the new one would go too.
    animation->clearAllCycles(delay);
    animation->blendCycle(name, 1.0f, delay);
}

void BTCommon::playGuardSound(const std::string& file) {
    btVector3 at = position();
    const btVector3 still(0, 0, 0);
    // "unsheathe.wav" plays data/sfx/unsheathe.wav under the name "enemy_unsheathe.wav", at the
    // place where the guard stands now.
    SoundSystem::getInstance().play3D("enemy_" + file, "data/sfx/" + file, "", &at, &still, false, 1.0f, 1.0f, -1.0f,
                                      10000.0f);
}

// swordDrawn turns true as the clip starts, not when it ends. Callers use it to start the clip
// once and isPlaying() to wait for its end.
void BTCommon::drawSword(float fadeOut) {
    playOneShot("unsheathe", 0.5f, fadeOut);
    swordDrawn = true;
}
