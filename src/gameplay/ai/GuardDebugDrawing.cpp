// What the guards' trees draw while the debug overlay's AI drawing is on: each guard's axes,
// its alert state and its path, and each body's axes.
#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTCommon.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/EnemyDataComponent.h"

namespace {

// Yellow lines along the transform's side, up and front from its position.
void drawAxes(TransformComponent* transform) {
    if (!transform || !transform->getWorldMatrix()) return;
    const btVector3 p = *transform->getPosition();
    btVector3 side, front;
    transform->getSideFlipX(side);
    transform->getFrontFlipX(front);
    const btVector3 up = *transform->getUp();
    for (const btVector3& axis : {side, up, front}) drawDebugLine(p, p + btVector3(axis.x(), axis.y(), axis.z()), 0xFFFFFF00);
}

}  // namespace

void BTCommon::renderDebug() {
    TransformComponent* transform = enemyData->transform;
    if (!transform || !transform->getWorldMatrix()) return;
    drawAxes(transform);
    if (enemyData->alertState != 0) {
        const float x = float(application.width * 3 / 5);
        drawDebugText(x, 190, 0xFF0000FF, "vision percent: %.4f", double(enemyData->suspicion));
        drawDebugText(x, 210, 0xFF0000FF, "enemy state: %s", lastActionName.c_str());
        drawDebugText(x, 230, 0xFF0000FF, "enemy alert state: %d", enemyData->alertState);
    }
    enemyData->renderPath(0xFF0000FF, 0.5f);
    if (!enemyData->path.empty()) drawDebugLine(position(), enemyData->path.front(), 0xFFFFFFFF);
}

void BTDeadEnemy::renderDebug() {
    auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(owner);
    drawAxes(data ? data->transform : nullptr);
}

void EnemyDataComponent::renderPath(uint32_t colour, float height) const {
    const btVector3 raise(0, height, 0);
    for (size_t i = 1; i < path.size(); ++i) drawDebugLine(path[i - 1] + raise, path[i] + raise, colour);
}
