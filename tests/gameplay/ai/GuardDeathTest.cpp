// A guard's death on the sample guard character: the kill's animation it dies with, the "die"
// action that waits for it to end, the corpse it becomes, and the body sinking into a shadow.
#include <gtest/gtest.h>

#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/character/CharacterEntityFixture.h"

namespace {

constexpr float step = 1.0f / 60.0f;

class GuardDeath : public CharacterEntities {
protected:
    void SetUp() override {
        CharacterEntities::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override {
        ShadowSystem::getInstance().clear();
        EntityManager::getInstance().destroyAllEntities();
        BTSystem::getInstance().update(0.0f);
        BTSystem::getInstance().clear();
        PhysicsSystem::getInstance().clear();
        CharacterEntities::TearDown();
    }

    // A posted gatekeeper on the sample guard character.
    BTGatekeeper* makeGuard(const std::string& name) {
        AnimationComponent* animation = makeCharacter("xu", "ENEMY", name);
        auto* component = new BTComponent(animation->owner, BTComponent::Gatekeeper);
        EntityManager::getInstance().addComponent(component, animation->owner);
        auto* keeper = dynamic_cast<BTGatekeeper*>(component->tree);
        keeper->setPostPosition(keeper->enemyData->position());
        keeper->setLookAtPoint(keeper->enemyData->position() + btVector3(0, 0, 5));
        return keeper;
    }
    // The victim's side of the player's kill: its kill animation held at its end, its kill name,
    // then the guard's own death.
    void kill(BTGatekeeper* guard, const std::string& killName) {
        AnimationComponent* animation = guard->animation;
        const int state = guard->enemyData->alertState;
        const bool sword = state >= 1 && state <= 3;
        animation->fadeOutAllActions(0.0f);
        animation->executeAction(sword ? killName + "_sword" : killName, 0.5f, 0.0f, 1.0f, true);
        animation->setKillName(killName);
        guard->enemyData->onKilled();
    }
    // One World update of the trees and the animations.
    void update(BTCommon* watched) {
        BTSystem::getInstance().update(step);
        if (watched->animation && watched->animation->enabled) watched->animation->updateAnimation(step, false);
    }
    BTComponent* componentOf(Entity* entity) { return EntityManager::getInstance().getComponent<BTComponent>(entity); }
    EnemyDataComponent* dataOf(Entity* entity) {
        return EntityManager::getInstance().getComponent<EnemyDataComponent>(entity);
    }
};

}  // namespace

TEST_F(GuardDeath, TheGuardDiesWithTheKillsAnimationAndTheSwordWhenAlerted) {
    const std::pair<int, const char*> cases[] = {
        {0, "kill_shadow"}, {1, "kill_shadow_sword"}, {2, "kill_shadow_sword"}, {3, "kill_shadow_sword"}, {4, "kill_shadow"}};
    for (auto [state, death] : cases) {
        BTGatekeeper* guard = makeGuard("guard" + std::to_string(state));
        guard->enemyData->setAlertState(state);
        kill(guard, "kill_shadow");
        EXPECT_EQ(guard->deathAnimation, death) << state;
        EXPECT_TRUE(guard->enemyData->dead);
        EXPECT_EQ(guard->current, guard->findNode("die"));
    }
}

TEST_F(GuardDeath, AKilledGuardDiesIntoACorpseOnceItsAnimationIsOver) {
    BTGatekeeper* guard = makeGuard("victim");
    Entity* body = guard->owner;
    BTSystem& system = BTSystem::getInstance();
    for (int i = 0; i < 30; ++i) update(guard);
    system.setAlert(body, Vector4(0, 1, 0, 0));
    kill(guard, "kill");
    const float length = guard->animation->getAnimationDuration("kill");
    ASSERT_GT(length, 0.5f);

    int ticks = 0;
    while (componentOf(body)->tree == guard && ticks < 60 * 20) {
        update(guard);
        ++ticks;
        if (componentOf(body)->tree == guard) {
            ASSERT_EQ(guard->lastActionName, "die") << "whatever ran before, the next tick dies";
            ASSERT_TRUE(dataOf(body)->enabled);
        }
    }
    // It lay dying for the animation's length, then became a corpse.
    EXPECT_GE(ticks * step, length - 0.1f);
    EXPECT_LE(ticks * step, length + 0.6f);
    auto* corpse = dynamic_cast<BTDeadEnemy*>(componentOf(body)->tree);
    ASSERT_NE(corpse, nullptr);
    EXPECT_FALSE(dataOf(body)->enabled);
    EXPECT_FALSE(EntityManager::getInstance().getComponent<AnimationComponent>(body)->enabled);
    EXPECT_EQ(system.deadBodies.count(body), 1u);
    EXPECT_EQ(system.alerts.count(body), 0u) << "the dead warn nobody";
    EXPECT_EQ(system.treeDeletionQueue.count(guard), 1u);
    system.update(step);
    EXPECT_TRUE(system.treeDeletionQueue.empty());
    // A body outside every shadow lies still, and stays where it fell when the player respawns.
    const btVector3 fallen = *transformOf(corpse->animation)->getPosition();
    for (int i = 0; i < 120; ++i) system.update(step);
    transformOf(corpse->animation)->reset();
    EXPECT_EQ(*transformOf(corpse->animation)->getPosition(), fallen);
    EXPECT_EQ(corpse->lastActionName, "idle");
}

TEST_F(GuardDeath, AGuardHitButNotYetDeadWaitsThenDies) {
    BTGatekeeper* guard = makeGuard("hit");
    guard->enemyData->hit = true;
    for (int i = 0; i < 10; ++i) update(guard);
    EXPECT_EQ(guard->lastActionName, "takeDamage");
    kill(guard, "kill2");
    // The kill itself already sends the guard to "die"; as a hit guard, "takeDamage" would too.
    guard->setCurrent(guard->findNode("takeDamage"));
    update(guard);
    EXPECT_EQ(guard->current, guard->findNode("die"));
    update(guard);
    EXPECT_EQ(guard->lastActionName, "die");
}

TEST_F(GuardDeath, ABodyInAShadowSinksAndIsTakenOutOfTheWorld) {
    BTGatekeeper* guard = makeGuard("sinker");
    Entity* body = guard->owner;
    kill(guard, "kill");
    while (!dynamic_cast<BTDeadEnemy*>(componentOf(body)->tree)) update(guard);
    auto* corpse = static_cast<BTDeadEnemy*>(componentOf(body)->tree);
    const float fallenY = corpse->position.y();

    const btVector3 at = corpse->fallenAt;
    ShadowSystem& shadows = ShadowSystem::getInstance();
    shadows.createShadow(Vector3(at.x(), at.y(), at.z()), Vector3(0, 1, 0));
    for (int i = 0; i < 40; ++i) shadows.update(step);
    ASSERT_TRUE(shadows.isPointInShadow(at, 0.5f));

    BTSystem& system = BTSystem::getInstance();
    system.update(step);
    SoundInstance* absorb = SoundSystem::getInstance().findSoundInstance("enemy_data/sfx/absorb.ogg");
    ASSERT_NE(absorb, nullptr);
    EXPECT_EQ(absorb->file, "data/sfx/absorb.ogg");
    int ticks = 1;
    while (body->active && ticks < 60 * 10) {
        system.update(step);
        ++ticks;
    }
    // Five seconds of sinking, 0.002 a tick, then out of the world for good.
    EXPECT_NEAR(ticks * step, 5.0f, 0.1f);
    EXPECT_NEAR(corpse->position.y(), fallenY - 0.002f * 299, 0.01f);
    EXPECT_FALSE(body->active);
    EXPECT_EQ(system.deadBodies.count(body), 0u);
    EXPECT_EQ(transformOf(corpse->animation)->local->_42, -1000.0f);
}
