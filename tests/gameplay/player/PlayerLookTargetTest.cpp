// The guard the player looks at: found by a scan every 0.75 s among the enabled guards ahead
// (within 30 squared units, 35 while one is held, and one radian of the facing), dropped when it
// leaves the cone, when a scan finds none, when the guard is disabled and when it goes.
#include <gtest/gtest.h>

#include "gameplay/ai/BTSystem.h"
#include "gameplay/player/PlayerLevel.h"

using player_level::PlayerLevel;

namespace {

// Stands for a guard's enemy data: the look target only asks whether it is enabled.
class GuardData : public Component {
public:
    using Component::Component;
    const char* getTypeName() const override { return "EnemyDataComponent"; }
};

class PlayerLookTarget : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        run(30);
    }
    // A guard at the offset from the player (the player faces -z).
    Entity* guardAt(float dx, float dz) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* guard = entities.createEntity();
        guard->tag = "ENEMY";
        Matrix placement;
        const btVector3 at = position();
        matrixTranslation(&placement, at.x() + dx, at.y(), at.z() + dz);
        entities.addComponent(new TransformComponent(guard, placement), guard);
        entities.addComponent(new GuardData(guard), guard);
        return guard;
    }
    TransformComponent* transformOf(Entity* entity) {
        return EntityManager::getInstance().getComponent<TransformComponent>(entity);
    }
    // One scan's worth of the look's updates.
    void scan() {
        for (int i = 0; i < 45; ++i) automaton()->updateLookTarget(1.0f / 60.0f);
    }
};

TEST_F(PlayerLookTarget, TheNearestGuardAheadWithinReachIsLookedAt) {
    Entity* far = guardAt(0, -5.66f);  // 32 squared units away
    scan();
    EXPECT_EQ(automaton()->lookTarget, nullptr) << "beyond 30 while none is held";
    Entity* near = guardAt(0.5f, -3);
    guardAt(0, 3);  // behind the player
    scan();
    EXPECT_EQ(automaton()->lookTarget, transformOf(near));

    // Held, the reach grows to 35: with the near one gone the far one is taken.
    EntityManager::getInstance().getComponent("EnemyDataComponent", near)->enabled = false;
    scan();
    EXPECT_EQ(automaton()->lookTarget, transformOf(far));
    // Out of the cone it is dropped at once.
    transformOf(far)->setPosition(position() + btVector3(5, 0, 0));
    automaton()->updateLookTarget(1.0f / 60.0f);
    EXPECT_EQ(automaton()->lookTarget, nullptr);
}

TEST_F(PlayerLookTarget, ADisabledOrDestroyedGuardIsNoLongerLookedAt) {
    Entity* guard = guardAt(0, -2);
    scan();
    ASSERT_EQ(automaton()->lookTarget, transformOf(guard));
    BTSystem::getInstance().disableEnemy(guard);
    EXPECT_EQ(automaton()->lookTarget, nullptr);

    Entity* other = guardAt(0.3f, -2);
    scan();
    ASSERT_EQ(automaton()->lookTarget, transformOf(other));
    EntityManager::getInstance().destroyEntity(other, true);
    EXPECT_EQ(automaton()->lookTarget, nullptr);
}

}  // namespace
