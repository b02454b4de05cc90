// A murder witnessed: the guard turns to the murderer, falls, backs away in panic for ten
// seconds, then stands up alerted (state 2) with its sword drawn.
#include <cmath>

#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/character/AnimationComponent.h"

// Only a guard whose sword is still sheathed panics. The player test comes first because the
// position read below would otherwise be the origin.
bool BTCommon::panic_sequence() {
    if (!BTSystem::getInstance().murderFlag || swordDrawn || !player()) return false;
    const btVector3 murderer = playerPosition();
    return distanceSq(murderer) < alertedSightRangeSq() &&
           enemyData->transform->isFacing(murderer, enemyData->wideViewAngle) && clearLineTo(murderer);
}

// Turns at double rate and stays RUNNING until the guard faces the player. What follows then
// happens in a single tick.
int BTCommon::fall() {
    turnTowardPlayer(2.0f);
    if (std::fabs(enemyData->transform->yawTo(playerPosition())) >= 0.01f) return RUNNING;
    if (animation) {
        animation->clearAllCycles(1.5f);
        playOneShot("fall", 0.5f, 0.5f);
        // The panic cycle is blended in under the one-shot fall, so it is what shows once the fall
        // fades out.
        animation->blendCycle("panic", 1.0f, 1.5f);
    }
    btVector3 at = position();
    const btVector3 still(0, 0, 0);
    // beScared() moves and stops this sound by the name "panic", so the names must match.
    SoundSystem::getInstance().play3D("panic", "data/sfx/panico.wav", "panic", &at, &still, false, 1.0f, 1.0f, -1.0f,
                                      10000.0f);
    panicTimer.start(10.0f);
    enemyData->setAlertState(EnemyDataComponent::Fallen);
    return DONE;
}

int BTCommon::beScared() {
    EnemyDataComponent& data = *enemyData;
    // Called to update suspicion; the result is ignored. While the guard is Fallen, sight alone
    // doesn't start a chase.
    choose_strategy();
    if (data.suspicion > 0.2f) {
        turnTowardPlayer();
        // Moves only once nearly facing the player, since the step is taken along the guard's own
        // front axis.
        if (std::fabs(data.transform->yawTo(playerPosition())) < 0.1f)
            data.moveBy(-*data.transform->getFront() * (data.step * 0.1f));
    }
    btVector3 at = position();
    SoundSystem& sound = SoundSystem::getInstance();
    sound.setSoundPosition("panic", &at);
    if (!panicTimer.advance(World::getInstance()->frameDt)) return RUNNING;
    panicTimer.stop();
    sound.stopSound("panic", false, false);
    playOneShot("panic_up", 0.5f, 0.5f);
    return DONE;
}

int BTCommon::standUp() {
    if (isAtFrame("panic_up", 90)) {
        changeCycle("idle_caution", 0.0f);
        return RUNNING;
    }
    if (isPlaying("panic_up")) return RUNNING;
    // Set directly rather than through drawSword(), so no unsheathe animation plays.
    swordDrawn = true;
    enemyData->setAlertState(EnemyDataComponent::Searching);
    return DONE;
}
