/*
 * Lets a fallen guard lie until the place where it fell is in shadow, then sinks the body and
 * hands it to BTSystem for disabling. The root prefers the sinking sequence and idles otherwise.
 * Sinking changes position, while fallenAt keeps the original spot for the shadow test.
 */
#include "gameplay/ai/BTDeadEnemy.h"

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/character/AnimationComponent.h"

namespace {

constexpr float tickSeconds = 1.0f / 60.0f;
const char* const absorbFile = "data/sfx/absorb.ogg";

}  // namespace

BTDeadEnemy::BTDeadEnemy(Entity* owner, const btVector3& position)
    : BehaviourTree(owner), position(position), fallenAt(position) {
    BTSystem::getInstance().addDeadBody(owner);
    // Only immerse advances this timer, so time spent lying in the light does not shorten the
    // sinking.
    sinkTimer.start(5.0f);
    if (animation) animation->enabled = false;
    using T = BTDeadEnemy;
    createRoot("dead_enemy", BTNode::PRIORITY);
    addChild("dead_enemy", "immerse_and_delete", BTNode::SEQUENCE, condition(&T::immerseAndDelete));
    addChild("immerse_and_delete", "immerse", BTNode::ACTION, nullptr, action(&T::immerse));
    addChild("immerse_and_delete", "autoDelete", BTNode::ACTION, nullptr, action(&T::autoDelete));
    addChild("dead_enemy", "idle", BTNode::ACTION, nullptr, action(&T::succeed));
}

bool BTDeadEnemy::immerseAndDelete() {
    if (!ShadowSystem::getInstance().isPointInShadow(fallenAt, 0.5f)) return false;
    const btVector3 still(0, 0, 0);
    // The sound starts from within the condition, so every test that succeeds plays it.
    SoundSystem::getInstance().play3D(std::string("enemy_") + absorbFile, absorbFile, "", &position, &still, false, 1.0f,
                                      1.0f, -1.0f, 10000.0f);
    return true;
}

int BTDeadEnemy::immerse() {
    if (sinkTimer.advance(tickSeconds)) {
        sinkTimer.stop();
        return DONE;
    }
    // At 60 ticks a second, five seconds make about 300 steps of 0.002, which lowers the body by
    // roughly 0.6.
    position.setY(position.y() - 0.002f);
    EntityManager& entities = EntityManager::getInstance();
    if (auto* transform = entities.getComponent<TransformComponent>(owner)) transform->setPosition(position);
    // The animation stands still, but its pose follows the body down.
    if (animation) animation->updateAnimation(tickSeconds, true);
    return RUNNING;
}

int BTDeadEnemy::autoDelete() {
    BTSystem::getInstance().disableEnemy(owner);
    return DONE;
}
