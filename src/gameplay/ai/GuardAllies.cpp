// Warnings between guards: a guard that starts a chase posts its place for one of its ticks;
// a guard near enough looks toward it, draws its sword and joins the chase.
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"

bool BTCommon::alertAndChase() {
    if (!joinChase) return true;
    // A guard that joins an ally's chase warns nobody itself.
    joinChase = false;
    return false;
}

bool BTCommon::allyNotAlerted() { return !enemyData->alliesAlerted; }

int BTCommon::alertAllies() {
    BTSystem& system = BTSystem::getInstance();
    EnemyDataComponent& data = *enemyData;
    if (!data.alertPosted) {
        const btVector3 at = position();
        data.alertPosted = true;
        system.setAlert(owner, Vector4(at.x(), at.y(), at.z(), 1.0f));
        return RUNNING;
    }
    data.alertPosted = false;
    system.clearAlert(owner);
    data.alliesAlerted = true;
    return DONE;
}

bool BTCommon::look_and_decide() {
    for (const auto& [ally, posted] : BTSystem::getInstance().alerts) {
        (void)ally;
        const btVector3 point(posted->x, posted->y, posted->z);
        if (distanceSq(point) < enemyData->allyHearingRangeSq) {
            allyPoint = point;
            allyLookTimer.start(2.0f);
            return true;
        }
    }
    return false;
}

int BTCommon::lookToAlly() {
    EnemyDataComponent& data = *enemyData;
    if (allyLookTimer.advance(data.step)) {
        allyLookTimer.stop();
        allyPoint.setValue(0, 0, 0);
        return DONE;
    }
    if (choose_strategy()) return DONE;
    data.transform->turnToward(allyPoint, data.turnRate * data.step);
    return RUNNING;
}

int BTCommon::goWithAlly() {
    joinChase = true;
    return DONE;
}
