// Corpses: a guard that sees a body it has not examined becomes alerted (state 2), walks to its
// first body and looks at it a while, and looks at later ones from where it stands.
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "platform/clock/Clock.h"

// Takes the first body in list order that passes the tests, not the nearest, and leaves it in
// corpse and corpsePoint for the steps that follow.
bool BTCommon::remember_corpse() {
    EnemyDataComponent& data = *enemyData;
    // Read before the alert state changes below, because the range depends on that state.
    const float r2 = alertedSightRangeSq();
    EntityManager& entities = EntityManager::getInstance();
    for (Entity* body : BTSystem::getInstance().deadBodies) {
        if (rememberedCorpses.count(body)) continue;
        TransformComponent* transform = entities.getComponent<TransformComponent>(body);
        const btVector3* at = transform ? transform->getPosition() : nullptr;
        if (!at) continue;
        const btVector3 point(at->x(), at->y(), at->z());
        if (distanceSq(point) > r2 || !data.transform->isFacing(point, data.narrowViewAngle) || !clearLineTo(point))
            continue;
        corpsePoint = point;
        corpse = body;
        data.setAlertState(EnemyDataComponent::Searching);
        return true;
    }
    return false;
}

// A body joins the set only when its look ends, so this stays true during the whole walk to the
// first one.
bool BTCommon::firstCorpse() { return rememberedCorpses.empty(); }

bool BTCommon::lookAtCorpseNear() {
    return !corpsePoint.isZero() && manhattanDistanceXZ(position(), corpsePoint) < 4.0f;
}

int BTCommon::goToCorpse() {
    btVector3 beside = corpsePoint;
    WaypointGraph::getInstance().stepTowardNearestNode(corpsePoint, 1.5f, &beside);
    requestPathTo(beside, enemyData->path);
    // Lets stopTracking() start the search timer on arrival.
    trackingTarget = true;
    return DONE;
}

// Returns DONE on every tick. The end of the look shows in corpsePoint, whose zero value makes
// lookAtCorpseNear() false.
int BTCommon::lookAtCorpse() {
    EnemyDataComponent& data = *enemyData;
    // Adds 0, 1 or 2 seconds, so a look time of 2 lasts 2 to 4 seconds.
    if (!data.searchTimer.isOn()) data.searchTimer.start(float(platform::clock::rand() % 3) + data.corpseLookTime);
    if (data.searchTimer.advance(data.step)) {
        data.searchTimer.stop();
        corpsePoint.setValue(0, 0, 0);
        // Remembered only now, so a body whose look was cut short can be noticed again.
        if (corpse) rememberedCorpses.insert(corpse);
        corpse = nullptr;
        data.corpseLookTime = 2.0f;
    } else {
        data.transform->turnTowardDirection(corpsePoint - position(), data.turnRate * data.step);
    }
    return DONE;
}
