// Hearing: a guard within the player's noise turns to where it came from with its sword drawn,
// listens a second or two, then walks there.
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "platform/clock/Clock.h"

bool BTCommon::search_and_go() {
    const float noise = playerNoiseRadiusSq();
    const btVector3 source = playerPosition();
    // Both sides are squared: a noise value of 25 is heard at distance 4 (16) but not at 6 (36). A
    // missing player makes no noise and fails the first test.
    if (!(noise > 0.0f) || noise < distanceSq(source)) return false;
    EnemyDataComponent& data = *enemyData;
    // A noise never lowers a guard that is already searching or chasing to Suspicious.
    if (data.alertState != EnemyDataComponent::Searching && data.alertState != EnemyDataComponent::Chasing)
        data.setAlertState(EnemyDataComponent::Suspicious);
    data.lookTimer.start(float(platform::clock::rand() % 2 + 1));
    data.soundPosition = source;
    return true;
}

int BTCommon::lookAtSoundSource() {
    EnemyDataComponent& data = *enemyData;
    data.transform->turnToward(data.soundPosition, data.turnRate * data.step);
    if (!swordDrawn) {
        drawSword(0.3f);
        playGuardSound("unsheathe.wav");
    } else if (isAtFrame("unsheathe", 56)) {
        changeCycle("idle_caution", 0.0f);
    }
    // Until the sword is out, neither the sight test nor the timer runs, so the listening time
    // counts from the end of the draw.
    if (isPlaying("unsheathe")) return RUNNING;
    // Seeing the player ends the listening early, without marking a sound to track.
    if (choose_strategy()) return DONE;
    if (data.lookTimer.advance(data.step)) {
        data.lookTimer.stop();
        trackingTarget = true;
        return DONE;
    }
    return RUNNING;
}

int BTCommon::goToSoundSource() {
    requestPathTo(enemyData->soundPosition, enemyData->path);
    return DONE;
}
