// The three ways the player finds a guard to kill silently: from behind (close, facing the
// guard's back), on a fallen guard lying within reach ahead, and from above (a guard almost
// straight below the wall the player clings to). Each takes the first enabled guard, in the
// order the entity manager keeps them, that passes.
#include <algorithm>
#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/DirectionHelpers.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "graphics/character/AnimationComponent.h"

namespace {

constexpr float backstabFacing = 0.7f;
// The guard must look nearly the way the player looks.
constexpr float backstabSameWay = 0.7f;
constexpr float fallenFacing = 0.4f;
constexpr float airAngle = 0.45f;

}  // namespace

template <class Test>
bool AUTPlayer::findKillTarget(int kind, Test passes) {
    if (!transform) return false;
    EntityManager& entities = EntityManager::getInstance();
    for (auto [enemy, data] : entities.getComponents<EnemyDataComponent>()) {
        if (!data->enabled) continue;
        auto* place = entities.getComponent<TransformComponent>(enemy);
        if (!place || !place->getPosition()) continue;
        if (!passes(enemy, data, place)) continue;
        killTarget = enemy;
        killKind = kind;
        return true;
    }
    return false;
}

bool AUTPlayer::findBackstabTarget() {
    return findKillTarget(0, [this](Entity*, EnemyDataComponent*, TransformComponent* place) {
        const btVector3 at = *place->getPosition();
        if (manhattanDistanceXZ(at, *transform->getPosition()) > backstabRange) return false;
        if (!transform->isFacing(at, backstabFacing)) return false;
        const btVector3 guardFront = *place->getFront();
        return guardFront.dot(*transform->getFront()) >= backstabSameWay;
    });
}

bool AUTPlayer::findFallenKillTarget() {
    return findKillTarget(4, [this](Entity* enemy, EnemyDataComponent* data, TransformComponent* place) {
        const btVector3 at = *place->getPosition();
        if (manhattanDistanceXZ(at, *transform->getPosition()) > fallenRange) return false;
        if (!transform->isFacing(at, fallenFacing)) return false;
        if (data->alertState != EnemyDataComponent::Fallen) return false;
        // Still falling is not yet lying on the ground.
        auto* body = EntityManager::getInstance().getComponent<AnimationComponent>(enemy);
        return !body || !body->isActionOn("fall");
    });
}

bool AUTPlayer::findAirKillTarget() {
    return findKillTarget(2, [this](Entity*, EnemyDataComponent*, TransformComponent* place) {
        const btVector3 down = *transform->getPosition() - *place->getPosition();
        const float length = down.length();
        if (!(length > 0.0f)) return false;
        const float cosine = std::clamp(down.y() / length, -1.0f, 1.0f);
        return std::acos(cosine) <= airAngle;
    });
}
