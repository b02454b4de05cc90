// Where the player's head looks: at the nearest guard ahead within reach (the look target,
// rescanned every 0.75 s and dropped once it leaves a one-radian cone), or else at a random
// point ahead that is renewed more often the faster the player goes.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/input/InputManager.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/PlayerLookTarget.h"
#include "graphics/character/AnimationComponent.h"
#include "platform/clock/Clock.h"

namespace {

constexpr float coneAngle = 1.0f;
constexpr float reachSq = 30.0f;
constexpr float keptReachSq = 35.0f;

// The angle between the player's facing and the way to the point.
float angleTo(TransformComponent* player, const btVector3& point) {
    btVector3 facing;
    player->getFrontFlipX(facing);
    const btVector3 way = point - *player->getPosition();
    const float lengths = facing.length() * way.length();
    if (!(lengths > 0.0f)) return 0.0f;
    return std::acos(std::clamp(facing.dot(way) / lengths, -1.0f, 1.0f));
}

}  // namespace

void AUTPlayer::updateLookTarget(float dt) {
    if (!transform) return;
    EntityManager& entities = EntityManager::getInstance();
    if (lookTarget && angleTo(transform, *lookTarget->getPosition()) > coneAngle) lookTarget = nullptr;
    lookScanTimer += dt;
    if (lookScanTimer < lookScanPeriod) return;
    lookScanTimer = 0.0f;

    // Guards are known by their enemy data, whose enabled flag goes off when they die.
    EntityManager::ComponentMap* enemies = entities.getComponentsByType("EnemyDataComponent");
    if (!enemies) return;
    float best = FLT_MAX;
    bool found = false;
    for (auto [enemy, data] : *enemies) {
        if (!data->enabled) continue;
        auto* place = entities.getComponent<TransformComponent>(enemy);
        if (!place) continue;
        const btVector3 position = *place->getPosition();
        const float d2 = (position - *transform->getPosition()).length2();
        const float limit = lookTarget ? keptReachSq : reachSq;
        if (d2 < limit && angleTo(transform, position) < coneAngle && d2 < best) {
            lookTarget = place;
            best = d2;
            found = true;
        }
    }
    if (!found) lookTarget = nullptr;
}

void AUTPlayer::updateLookAt(float dt) {
    if (!transform || !animation) return;
    const float period = 5.0f / ((input->getRunAmount() + 1.0f) * 3.0f);
    updateLookTarget(dt);
    if (lookTarget) {
        // The way to the target in the player's own frame (the rotation rows transposed).
        const btVector3 way = *lookTarget->getPosition() - *transform->getPosition();
        const float(*m)[4] = transform->local->m;
        const btVector3 local(m[0][0] * way.x() + m[1][0] * way.y() + m[2][0] * way.z(),
                              m[0][1] * way.x() + m[1][1] * way.y() + m[2][1] * way.z(),
                              m[0][2] * way.x() + m[1][2] * way.y() + m[2][2] * way.z());
        animation->blendLookAtLocal(local, dt);
        return;
    }
    const float now = float(platform::clock::timeGetTime());
    if (now - lastLookPointTime > period * 1000.0f) {
        pickRandomLookPoint(getState());
        lastLookPointTime = now;
    }
    animation->blendLookAtLocal(randomLookPoint, dt);
}

void AUTPlayer::pickRandomLookPoint(const std::string& state) {
    int x;
    float z;
    if (state == "idleBasic") {
        x = platform::clock::rand() % 7 - 5;
        z = 1.2f;
    } else if (state == "walk") {
        x = platform::clock::rand() % 9 - 5;
        z = 3.2f;
    } else if (state == "run") {
        x = platform::clock::rand() % 21 - 10;
        z = 7.0f;
    } else {
        return;
    }
    randomLookPoint.setValue(float(x), -1.0f, z);
    randomLookPoint.setW(0.0f);
}

void clearPlayerLookTarget() {
    if (Entity* player = World::getInstance()->player)
        if (auto* automat = EntityManager::getInstance().getComponent<AutomatComponent>(player))
            if (auto* automaton = dynamic_cast<AUTPlayer*>(automat->automat)) automaton->lookTarget = nullptr;
}
