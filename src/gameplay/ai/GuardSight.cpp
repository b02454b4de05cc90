// The sight test and suspicion. Suspicion grows only while the player is inside one of the
// guard's view cones with a clear line, faster the closer and the more exposed the player is,
// twice as fast in the near cone; only the near cone turns full suspicion into a chase. Each
// test keeps what it found to itself, so no guard's test depends on another's.
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "gameplay/player/ShadowActionsComponent.h"

namespace {

// Within this squared distance the guard senses the player outside its cones too.
constexpr float nearDistanceSq = 1.5f;

float rangeSqFor(const EnemyDataComponent& data, int visibility) {
    switch (visibility) {
        case ShadowActionsComponent::OnShadow: return data.shadowRangeSq;
        case ShadowActionsComponent::Illuminated: return data.litRangeSq;
        default: return data.sightRangeSq;
    }
}

}  // namespace

void BTCommon::raiseSuspicion(float amount) {
    const PlayerLocomotion& locomotion = PlayerLocomotion::getInstance();
    const float ratio = locomotion.runSpeed > 0.0f ? locomotion.currentSpeed / locomotion.runSpeed : 0.0f;
    const float factor = ratio > 0.8f ? 4.0f : ratio > 0.2f ? 2.0f : 1.0f;
    enemyData->suspicion += amount * factor;
    if (enemyData->suspicion > 1.0f) enemyData->suspicion = 1.0f;
}

void BTCommon::decaySuspicion() {
    if (enemyData->suspicion > 0.0f) enemyData->suspicion -= 0.01f;
    if (enemyData->suspicion < 0.0f) enemyData->suspicion = 0.0f;
}

bool BTCommon::choose_strategy() {
    EnemyDataComponent& data = *enemyData;
    if (joinChase) {
        data.suspicion = 1.0f;
        data.setAlertState(EnemyDataComponent::Chasing);
        trackingPlayer = true;
        data.seesPlayer = true;
        data.searching = false;
        return true;
    }
    const int visibility = playerVisibility();
    if (visibility == ShadowActionsComponent::Blended || visibility == ShadowActionsComponent::Teleporting) {
        decaySuspicion();
        return false;
    }
    const bool chasing = data.alertState == EnemyDataComponent::Chasing;
    float r2 = rangeSqFor(data, visibility);
    if (data.alertState == EnemyDataComponent::Suspicious || data.alertState == EnemyDataComponent::Searching)
        r2 *= data.alertRangeFactor;
    else if (chasing)
        r2 *= data.chaseRangeFactor;

    const btVector3 target = playerPosition();
    const float d2 = distanceSq(target);
    bool near = false;
    if (d2 < r2) {
        if (d2 < nearDistanceSq) {
            raiseSuspicion(0.0025f);
            near = true;
        }
        if (data.transform->isFacingWithYaw(target, data.narrowViewAngle, &data.playerYaw)) {
            if (!clearLineTo(target)) {
                decaySuspicion();
                return false;
            }
            if (!chasing && data.suspicion < 1.0f) {
                raiseSuspicion((r2 - d2) * 0.00005f);
                return false;
            }
            if (!data.seesPlayer && data.alertState != EnemyDataComponent::Fallen) {
                data.setAlertState(EnemyDataComponent::Chasing);
                trackingPlayer = true;
                data.seesPlayer = true;
            }
            data.searching = false;
            return true;
        }
        if (data.transform->isFacing(target, data.wideViewAngle)) {
            if (!clearLineTo(target)) {
                decaySuspicion();
                return false;
            }
            if (chasing) {
                data.searching = false;
                return true;
            }
            if (data.suspicion < 1.0f) {
                raiseSuspicion((r2 - d2) * 0.000025f);
                return false;
            }
        }
    }
    // Lost: out of range, outside both cones, or at full suspicion in the wide cone alone.
    data.alliesAlerted = false;
    data.seesPlayer = false;
    if (!near) decaySuspicion();
    return false;
}
