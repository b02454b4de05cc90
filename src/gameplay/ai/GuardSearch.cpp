// After a lost chase or a walk to a sound or a body: the guard stares along the free directions
// around it for 10 to 12 seconds, then steps its alert down and puts its sword away.
#include "core/World.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "platform/clock/Clock.h"

namespace {

// Within this much the guard counts as facing the way it looks.
constexpr float facingDot = 0.99f;

}  // namespace

bool BTCommon::stopSearchingCondition() { return stopSearchingFlag; }

bool BTCommon::lookPointSet() { return !enemyData->lookPoint.isZero(); }

// Each call uses up one tracking flag, the player's first, and only then starts the search timer.
// A call with neither flag set doesn't prolong a search.
int BTCommon::stopTracking() {
    EnemyDataComponent& data = *enemyData;
    if (trackingPlayer || trackingTarget) {
        if (trackingPlayer) trackingPlayer = false;
        else trackingTarget = false;
        data.searchTimer.start(float(platform::clock::rand() % 3) + data.searchTime);
    }
    data.findFreeDirections(1.5f);
    data.searching = true;
    // The first look point is the way the guard already faces, so the search opens with a stare
    // and not a turn.
    data.transform->getFrontFlipX(data.lookPoint);
    return DONE;
}

// Alternates between two phases: with lookTimer off the guard turns toward lookPoint, with it on
// the guard stares. The search timer runs through both.
int BTCommon::lookAt() {
    EnemyDataComponent& data = *enemyData;
    if (data.searchTimer.isOn() && data.searchTimer.advance(data.step)) data.searchTimer.stop();
    if (!data.lookTimer.isOn()) {
        const float turn = data.turnRate * data.step;
        // The first tick of a turn also yields the yaw that picks the turn animation. Later ticks
        // only turn, and the stare resets the flag for the next turn.
        if (!turnStarted) {
            float yaw = 0.0f;
            data.transform->turnTowardDirectionWithYaw(data.lookPoint, turn, &yaw);
            if (animation) animation->playTurn(yaw);
            turnStarted = true;
        } else {
            data.transform->turnTowardDirection(data.lookPoint, turn);
        }
        btVector3 front;
        data.transform->getFrontFlipX(front);
        // For unit vectors 0.99 is about 8 degrees.
        if (front.dot(data.lookPoint) > facingDot) data.lookTimer.start(data.lookTime);
    } else {
        turnStarted = false;
        if (data.lookTimer.advance(World::getInstance()->frameDt)) {
            data.lookTimer.stop();
            // A zero point makes lookPointSet() false, which calls for a new direction.
            data.lookPoint.setValue(0, 0, 0);
        }
    }
    return DONE;
}

int BTCommon::chooseLookAt() {
    EnemyDataComponent& data = *enemyData;
    if (data.freeDirections.empty()) return DONE;
    // The search timer's end is acted on here, when a new direction is due, so a stare under way
    // is not cut short by it.
    if (!data.searchTimer.isOn()) {
        stopSearchingFlag = true;
        return DONE;
    }
    data.lookPoint = data.freeDirections[platform::clock::rand() % int(data.freeDirections.size())];
    return DONE;
}

// Lowers the alert by one step, Chasing to Searching or Suspicious to Calm. A guard already
// Searching stays so.
int BTCommon::stopSearching() {
    EnemyDataComponent& data = *enemyData;
    if (data.alertState == EnemyDataComponent::Chasing) data.setAlertState(EnemyDataComponent::Searching);
    else if (data.alertState == EnemyDataComponent::Suspicious) data.setAlertState(EnemyDataComponent::Calm);
    data.searching = false;
    stopSearchingFlag = false;
    return DONE;
}

int BTCommon::lookForPlayer() {
    turnTowardPlayer();
    return DONE;
}
