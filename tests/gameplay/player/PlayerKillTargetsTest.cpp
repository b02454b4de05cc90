// The three kill target tests: from behind (within 2.5 in |dx| + |dz|, the guard ahead within
// 0.7 rad and looking the player's way), on a fallen guard (within 3.5, ahead within 0.4 rad,
// lying still) and from above (within 0.45 rad of straight below, at any distance).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerLevel.h"

using player_level::PlayerLevel;

namespace {

// Fixture that puts guards straight into the entity manager, at offsets from where the player
// stands after the level loads. World updates run only in SetUp, so the tests call the player's
// find methods directly on guards that no update has moved.
class PlayerKillTargets : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        run(30);
        // The finders leave both fields alone when they fail, so each test starts from values that
        // no success here records: no target, and -1 where the recorded kinds are 0, 2 and 4.
        automaton()->killTarget = nullptr;
        automaton()->killKind = -1;
    }
    void TearDown() override {
        // These guards were made by the test and not by the scene, so they are destroyed here,
        // while the level's device and folder are still up.
        for (Entity* guard : guards_) EntityManager::getInstance().destroyEntity(guard, true);
        PlayerLevel::TearDown();
    }
    // A guard at the offset from the player (who faces -z), turned by yaw from the player's
    // facing; a yaw of pi faces the player.
    Entity* guardAt(float dx, float dy, float dz, float yaw = 0.0f, int alertState = 0) {
        EntityManager& entities = EntityManager::getInstance();
        Entity* guard = entities.createEntity();
        guard->tag = "ENEMY";
        Matrix placement;
        matrixIdentity(&placement);
        auto* place = new TransformComponent(guard, placement);
        entities.addComponent(place, guard);
        *place->local = *transform()->local;
        // The copied matrix already holds the player's facing, so the turn counts from it. The
        // copy also brought the player's position, which the next line replaces.
        place->rotateY(yaw);
        place->setPosition(position() + btVector3(dx, dy, dz));
        auto* data = new EnemyDataComponent(guard, place);
        entities.addComponent(data, guard);
        data->setAlertState(alertState);
        guards_.push_back(guard);
        return guard;
    }
    // Emptying the list matters as much as destroying the guards: TearDown goes through the same
    // list and would destroy them a second time.
    void clearGuards() {
        for (Entity* guard : guards_) EntityManager::getInstance().destroyEntity(guard, true);
        guards_.clear();
    }

    std::vector<Entity*> guards_;
};

// One guard placement, with the result expected from each of the three finders.
struct Case {
    const char* what;
    float dx, dy, dz, yaw;
    int alertState;
    bool behind, fallen, above;
};

TEST_F(PlayerKillTargets, EachTestTakesTheGuardsItsRulesAllow) {
    const Case cases[] = {
        {"2.5 straight ahead, its back turned", 0, 0, -2.5f, 0, 0, true, false, false},
        {"2.51 ahead is out of reach", 0, 0, -2.51f, 0, 0, false, false, false},
        {"2.5 counted |dx| + |dz|, 0.59 rad aside", 1.0f, 0, -1.5f, 0, 0, true, false, false},
        {"beside the player, 0.98 rad", 1.5f, 0, -1.0f, 0, 0, false, false, false},
        {"behind the player", 0, 0, 2.0f, 0, 0, false, false, false},
        {"facing the player", 0, 0, -2.0f, float(M_PI), 0, false, false, false},
        {"turned 0.7 rad: fronts 0.76", 0, 0, -2.0f, 0.7f, 0, true, false, false},
        {"turned 0.8 rad: fronts 0.70 - 0.003", 0, 0, -2.0f, 0.8f, 0, false, false, false},
        {"fallen at 3.5 ahead", 0, 0, -3.5f, float(M_PI), 4, false, true, false},
        {"fallen at 3.6", 0, 0, -3.6f, 0, 4, false, false, false},
        {"fallen at 3.5 counted |dx| + |dz|, 0.38 rad aside", 1.0f, 0, -2.5f, float(M_PI), 4, false, true, false},
        {"fallen 0.54 rad aside", 1.2f, 0, -2.0f, 0, 4, false, false, false},
        {"standing at 3, not fallen", 0, 0, -3.0f, float(M_PI), 2, false, false, false},
        {"straight below", 0, -5.0f, 0, float(M_PI), 0, false, false, true},
        {"far below", 0, -100.0f, 0.3f, float(M_PI), 0, false, false, true},
        {"below, 0.38 rad off", 2.0f, -5.0f, 0, float(M_PI), 0, false, false, true},
        {"below, 0.54 rad off", 3.0f, -5.0f, 0, float(M_PI), 0, false, false, false},
        {"above the player", 0, 5.0f, 0, float(M_PI), 0, false, false, false},
    };
    for (const Case& c : cases) {
        // One guard exists at a time and all three finders try it, so a case also shows that the
        // other two refuse. For example (1.2, 0, -2) counts 3.2, within 3.5, but atan(1.2 / 2) =
        // 0.54 rad is over 0.4, so even the fallen test fails.
        Entity* guard = guardAt(c.dx, c.dy, c.dz, c.yaw, c.alertState);
        AUTPlayer* player = automaton();
        EXPECT_EQ(player->findBackstabTarget(), c.behind) << c.what;
        EXPECT_EQ(player->findFallenKillTarget(), c.fallen) << c.what;
        EXPECT_EQ(player->findAirKillTarget(), c.above) << c.what;
        if (c.behind || c.fallen || c.above) {
            EXPECT_EQ(player->killTarget, guard) << c.what;
        }
        // A failed search keeps the old target, which would be left pointing at a destroyed guard,
        // and a later guard could even get the same address.
        player->killTarget = nullptr;
        clearGuards();
    }
}

TEST_F(PlayerKillTargets, ASuccessRecordsTheKindAndAFailureKeepsTheLastTarget) {
    Entity* behind = guardAt(0, 0, -2.0f);
    ASSERT_TRUE(automaton()->findBackstabTarget());
    EXPECT_EQ(automaton()->killTarget, behind);
    EXPECT_EQ(automaton()->killKind, 0);
    EXPECT_FALSE(automaton()->findFallenKillTarget());
    EXPECT_FALSE(automaton()->findAirKillTarget());
    EXPECT_EQ(automaton()->killTarget, behind) << "a failed test changes nothing";
    EXPECT_EQ(automaton()->killKind, 0);

    EnemyDataComponent* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(behind);
    data->setAlertState(EnemyDataComponent::Fallen);
    ASSERT_TRUE(automaton()->findFallenKillTarget());
    EXPECT_EQ(automaton()->killKind, 4);
    // The guard is 2 ahead at the player's height, so moving the player 4 up and 2 forward puts it
    // straight below.
    transform()->setPosition(position() + btVector3(0, 4, -2));
    ASSERT_TRUE(automaton()->findAirKillTarget());
    EXPECT_EQ(automaton()->killKind, 2);

    // A disabled guard is no target, and one that is disabled stops being the target.
    BTSystem::getInstance().disableEnemy(behind);
    EXPECT_EQ(automaton()->killTarget, nullptr);
    // The guard still lies straight below, so only its being disabled can refuse it.
    EXPECT_FALSE(automaton()->findAirKillTarget());
}

TEST_F(PlayerKillTargets, TheFirstGuardInTheManagersOrderWinsOverTheNearest) {
    Entity* a = guardAt(0, 0, -1.0f);
    Entity* b = guardAt(0, 0, -1.0f);
    // The expected order is by entity address, and the second guard created may have the lower
    // one, so the roles are given out after both exist.
    Entity* first = std::min(a, b);
    Entity* second = std::max(a, b);
    // At 2.4 the first guard is still within the 2.5 reach, but farther than the other at 1.0.
    EntityManager::getInstance().getComponent<TransformComponent>(first)->setPosition(position() + btVector3(0, 0, -2.4f));
    ASSERT_TRUE(automaton()->findBackstabTarget());
    EXPECT_EQ(automaton()->killTarget, first) << "not the nearer " << second;
}

TEST_F(PlayerKillTargets, AFallenGuardIsNoTargetWhileItStillFalls) {
    Entity* guard = guardAt(0, 0, -3.0f, float(M_PI), EnemyDataComponent::Fallen);
    auto* body = new AnimationComponent(guard, "xu");
    EntityManager::getInstance().addComponent(body, guard);
    ASSERT_TRUE(body->executeAction("fall", 0.0f, 0.0f, 1.0f, true));
    // At 3 straight ahead and marked fallen, the guard meets the other rules, so the playing fall
    // is what refuses it.
    EXPECT_FALSE(automaton()->findFallenKillTarget());
    // Lying on the ground: the fall no longer plays.
    body->removeAction("fall", 0.0f);
    body->updateAnimation(1.0f / 60.0f, false);
    ASSERT_FALSE(body->isActionOn("fall"));
    EXPECT_TRUE(automaton()->findFallenKillTarget());
}

}  // namespace
