// Guards meeting the player in a small level, through the World's fixed updates: a lit,
// careless player is noticed, chased and struck down, a player in a shadow volume at the same
// place is not; a fall that a cinematic's lock meets still ends in the respawn; a decoy's noise
// draws a guard to it; a body seen raises the alarm; a warned ally joins the chase; a guard that
// loses the player searches, calms down and goes back to its post.
#include <gtest/gtest.h>

#include <string>

#include "core/debug/DebugFlags.h"
#include "core/input/InputManager.h"
#include "core/script/TriggerSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerLevel.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/ParticleEffectComponent.h"

using player_level::PlayerLevel;

namespace {

// A gatekeeper at (x, 1, z) posted there, watching toward (x, 1, lookZ).
std::string guardObject(const std::string& name, float x, float z, float lookZ) {
    const std::string at = std::to_string(x) + " 1 " + std::to_string(z);
    const std::string facing = lookZ > z ? "1 0 0 0 1 0 0 0 1 " : "-1 0 0 0 1 0 0 0 -1 ";
    return "<obj><name>" + name + "</name><type>ENEMY</type><transform>" + facing + at +
           "</transform><model><character>xu</character><aabb>-0.54 -0.9 -0.3 0.54 0.9 0.3</aabb>"
           "<mat><material_name>tech_skin</material_name><diffuse>xu_d_2</diffuse></mat></model>"
           "<physics shape=\"CHARACTER\"/><ai type=\"gatekeeper\"/><gk_pos pos_x=\"" +
           std::to_string(x) + "\" pos_y=\"1\" pos_z=\"" + std::to_string(z) + "\"/><lookAt pos_x=\"" +
           std::to_string(x) + "\" pos_y=\"1\" pos_z=\"" + std::to_string(lookZ) + "\"/></obj>";
}

// The playground under a moon shining straight down, with a second wall on the grass (x 2.3 to
// 2.7, z 3 to 7) to hide behind, and the guards given.
std::string sceneWith(const std::string& guards) {
    std::string scene = player_level::playgroundScene;
    const std::string end = "</scene>";
    const std::string cover =
        "<obj><name>cover</name><transform>1 0 0 0 1 0 0 0 1 2.5 0 5</transform>"
        "<model><mesh>wall</mesh><aabb>-0.2 0 -2 0.2 4 2</aabb>"
        "<mat><material_name>tech_basic</material_name><diffuse>escenario\\piedra</diffuse></mat></model>"
        "<physics shape=\"BOX\"/><col_type>VISIBLE_GEOM</col_type></obj>";
    scene.replace(scene.rfind(end), end.size(), "<moon x=\"0\" y=\"-1\" z=\"0\"/>" + cover + guards + end);
    return scene;
}

class GuardEncounter : public PlayerLevel {
protected:
    // The player stands at (0, 1, 3) on the grass once it has come to rest.
    bool start(const std::string& guards) {
        if (!load(sceneWith(guards))) return false;
        run(30);
        return true;
    }
    Entity* guardNamed(const std::string& name) { return EntityManager::getInstance().findEntityByName(name); }
    EnemyDataComponent* data(const std::string& name) {
        return EntityManager::getInstance().getComponent<EnemyDataComponent>(guardNamed(name));
    }
    BTCommon* tree(const std::string& name) {
        auto* component = EntityManager::getInstance().getComponent<BTComponent>(guardNamed(name));
        return component ? dynamic_cast<BTCommon*>(component->tree) : nullptr;
    }
    btVector3 at(const std::string& name) { return data(name)->position(); }
    bool hasEffectNamed(const std::string& name) {
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>()) {
            (void)effect;
            if (entity->name == name) return true;
        }
        return false;
    }
    // Updates until the test holds; false when it does not within the limit.
    template <class Test>
    bool runUntil(Test test, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (test()) return true;
            run(1);
        }
        return test();
    }
    // A shadow volume of radius 3 around the player's feet.
    void hidePlayer() {
        const btVector3 feet = position() - btVector3(0, 0.6f, 0);
        Entity* volume = ShadowSystem::getInstance().createShadow(Vector3(feet.x(), feet.y(), feet.z()), Vector3(0, 1, 0));
        EntityManager::getInstance().getComponent<ShadowComponent>(volume)->radius = 3.0f;
    }
    // The decoy key, tapped once as the window reports it: the player takes up the decoy, and
    // the update after it makes the noise that guards hear within 12.
    void dropDecoy() {
        InputManager& input = *InputManager::getInstance();
        input.onKeyPressed('Q');
        input.update(step);
        run(1);
        input.update(step);
        run(1);
    }
    // The player slips behind the second wall, into a shadow volume there.
    void slipAwayBehindTheWall() {
        component<CharacterControllerComponent>()->controller->warp(btVector3(3.5f, 1, 5.5f));
        run(10);
        hidePlayer();
        run(1);
    }
};

}  // namespace

TEST_F(GuardEncounter, ALitCarelessPlayerIsNoticedChasedAndStruckDown) {
    // The guard 5 away on the stone, facing the player on the grass.
    ASSERT_TRUE(start(guardObject("sentry", 0, -2, 5)));
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::Visible) << "the moon shows the player";
    EnemyDataComponent* sentry = data("sentry");
    ASSERT_NE(sentry, nullptr);

    ASSERT_TRUE(runUntil([&] { return sentry->suspicion > 0.25f; }, 600));
    EXPECT_EQ(sentry->alertState, 0) << "suspicion grows before anything else happens";
    ASSERT_TRUE(runUntil([&] { return sentry->alertState == 3; }, 900)) << "suspicion " << sentry->suspicion;
    EXPECT_TRUE(sentry->seesPlayer);
    ASSERT_TRUE(runUntil([&] { return tree("sentry")->swordDrawn; }, 120));
    EXPECT_TRUE(sentry->alliesAlerted);
    EXPECT_GE(sentry->plansMade, 1) << "drawing the sword plans the way to the player";

    const float startDistance = at("sentry").distance(position());
    ASSERT_TRUE(runUntil([&] { return automaton()->getState() == "dying"; }, 600)) << "the guard never struck";
    EXPECT_LT(at("sentry").distance(position()), startDistance - 2.0f) << "it ran up to the player";
    EXPECT_TRUE(tree("sentry")->playerKilled);
    EXPECT_EQ(tree("sentry")->lastActionName, "attack");
    EXPECT_TRUE(animation()->isActionOn("dying"));
    EXPECT_TRUE(hasEffectNamed("shadow_dead")) << "the shadow's death effect";
    // The blow ends in a respawn, after which the guard is calm again.
    ASSERT_TRUE(runUntil([&] { return automaton()->getState() != "dying"; }, 1200));
    run(2);
    EXPECT_EQ(sentry->alertState, 0);
    EXPECT_FALSE(tree("sentry")->playerKilled);
}

TEST_F(GuardEncounter, ALockWhileThePlayerFallsLetsTheDeathRunToItsRespawnAndTheLockHoldsAfterIt) {
    // A story trigger entered just before the guard's blow lands locks the player as it falls.
    ASSERT_TRUE(start(guardObject("sentry", 0, -2, 5)));
    CameraSystem& cameras = CameraSystem::getInstance();
    ASSERT_TRUE(runUntil([&] { return automaton()->getState() == "dying"; }, 2100)) << "the guard never struck";
    ASSERT_TRUE(cameras.isKillToggleOpen()) << "the blow opened the death camera's toggle";
    ASSERT_TRUE(tree("sentry")->playerKilled);
    World::getInstance()->setPlayerLocked(true);
    EXPECT_EQ(automaton()->getState(), "dying") << "the lock does not cut the death short";
    EXPECT_TRUE(animation()->isActionOn("dying"));

    ASSERT_TRUE(runUntil([&] { return automaton()->getState() != "dying"; }, 1200)) << "the respawn never came";
    EXPECT_FALSE(World::getInstance()->respawnRequested) << "the respawn ended the fall";
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    EXPECT_FALSE(cameras.isKillToggleOpen()) << "the death camera's toggle closed";
    EXPECT_EQ(cameras.getActiveCamera(), cameras.getGameplayCamera());
    EXPECT_FALSE(tree("sentry")->playerKilled);
    // The cinematic's lock still stands on the respawned player, until the cinematic lifts it.
    EXPECT_TRUE(automaton()->inputLocked);
    EXPECT_TRUE(DebugFlags::getInstance().playerLocked);
    run(2);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    World::getInstance()->setPlayerLocked(false);
    EXPECT_FALSE(automaton()->inputLocked);
    EXPECT_FALSE(DebugFlags::getInstance().playerLocked);
}

TEST_F(GuardEncounter, APlayerInAShadowVolumeAtTheSamePlaceIsNotSeen) {
    ASSERT_TRUE(start(guardObject("sentry", 0, -2, 5)));
    hidePlayer();
    run(1);
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    run(600);
    EnemyDataComponent* sentry = data("sentry");
    EXPECT_EQ(sentry->suspicion, 0.0f);
    EXPECT_EQ(sentry->alertState, 0);
    EXPECT_FALSE(tree("sentry")->swordDrawn);
    EXPECT_NE(automaton()->getState(), "dying");
    EXPECT_FALSE(hasEffectNamed("shadow_dead"));
}

TEST_F(GuardEncounter, ADecoysNoiseTurnsAGuardToItAndItWalksThere) {
    // Behind the player, 8 away and facing away from it: hearing alone can reach it.
    ASSERT_TRUE(start(guardObject("listener", 0, -5, -8)));
    hidePlayer();
    run(1);
    EnemyDataComponent* listener = data("listener");
    const btVector3 source = position();
    dropDecoy();
    EXPECT_EQ(listener->alertState, 1) << "the noise made it suspicious";
    EXPECT_TRUE(tree("listener")->swordDrawn);
    EXPECT_EQ(tree("listener")->lastActionName, "lookAtSoundSource");
    EXPECT_NEAR(listener->soundPosition.z(), source.z(), 1e-4f);
    ASSERT_TRUE(runUntil([&] { return tree("listener")->lastActionName == "goToSoundSource"; }, 300));
    const float before = at("listener").distance(source);
    // It faces the sound now, and walks toward it.
    EXPECT_TRUE(EntityManager::getInstance().getComponent<TransformComponent>(guardNamed("listener"))->isFacing(source, 0.2f));
    ASSERT_TRUE(runUntil([&] { return at("listener").distance(source) < before - 2.0f; }, 600));
    EXPECT_TRUE(tree("listener")->trackingTarget);
}

TEST_F(GuardEncounter, ABodySeenRaisesTheAlarmAndTheGuardGoesToLookAtIt) {
    // The watcher looks along the stone toward a body lying 5 away; the player is hidden.
    ASSERT_TRUE(start(guardObject("watcher", 2, -7, 0) + guardObject("victim", 2, -2, 5)));
    hidePlayer();
    run(1);
    // The victim becomes a body as a killed guard does once its death has played.
    Entity* victim = guardNamed("victim");
    data("victim")->turnIntoCorpse();
    ASSERT_EQ(BTSystem::getInstance().deadBodies.count(victim), 1u);
    EnemyDataComponent* watcher = data("watcher");
    ASSERT_TRUE(runUntil([&] { return watcher->alertState == 2; }, 10));
    EXPECT_EQ(tree("watcher")->corpse, victim);
    ASSERT_TRUE(runUntil([&] { return tree("watcher")->lastActionName == "goToCorpse"; }, 300));
    EXPECT_TRUE(tree("watcher")->swordDrawn);
    ASSERT_TRUE(runUntil([&] { return tree("watcher")->rememberedCorpses.count(victim) == 1; }, 60 * 30));
    EXPECT_LT(at("watcher").distance(at("victim")), 3.0f) << "it went to the body";
    EXPECT_EQ(tree("watcher")->corpse, nullptr);
    EXPECT_EQ(watcher->alertState, 2);
}

TEST_F(GuardEncounter, AWarnedAllyJoinsTheChase) {
    // The sentry faces the player 9 away; its ally beside it faces away and cannot see the
    // player. The ally's look toward the warning (2 s) ends before the sentry's run (3 s).
    ASSERT_TRUE(start(guardObject("sentry", 0, -6, 5) + guardObject("ally", 3, -7, -12)));
    EnemyDataComponent* ally = data("ally");
    ASSERT_TRUE(runUntil([&] { return data("sentry")->alertState == 3; }, 1800));
    EXPECT_EQ(ally->alertState, 0);
    ASSERT_TRUE(runUntil([&] { return tree("ally")->lastActionName == "lookToAlly"; }, 2)) << "the ally heard the warning";
    ASSERT_TRUE(runUntil([&] { return ally->alertState == 3; }, 600)) << "the ally never joined";
    EXPECT_NE(automaton()->getState(), "dying") << "the ally joined before the sentry struck";
    EXPECT_TRUE(tree("ally")->swordDrawn);
    EXPECT_TRUE(tree("ally")->trackingPlayer);
    EXPECT_FALSE(ally->alertPosted) << "a joining guard warns nobody itself";
    EXPECT_TRUE(BTSystem::getInstance().alerts.empty());
}

TEST_F(GuardEncounter, AGuardThatLosesThePlayerSearchesCalmsDownAndGoesBackToItsPost) {
    ASSERT_TRUE(start(guardObject("sentry", 0, -2, 5)));
    EnemyDataComponent* sentry = data("sentry");
    ASSERT_TRUE(runUntil([&] { return sentry->alertState == 3; }, 900));
    // Once the guard is on its way, the player slips away: the guard runs to where it last saw
    // the player, then searches.
    const btVector3 post = at("sentry");
    ASSERT_TRUE(runUntil([&] { return at("sentry").distance(post) > 1.0f; }, 300));
    const btVector3 lastSeen = position();
    slipAwayBehindTheWall();
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    ASSERT_TRUE(runUntil([&] { return sentry->searching; }, 600));
    EXPECT_LT(at("sentry").distance(lastSeen), 2.0f) << "it searches where the player was last seen";
    EXPECT_FALSE(tree("sentry")->trackingPlayer);
    ASSERT_TRUE(runUntil([&] { return !sentry->searching; }, 60 * 20)) << "the search never ended";
    EXPECT_EQ(sentry->alertState, 2) << "a chase steps down to searching, not calm";
    ASSERT_TRUE(runUntil([&] { return tree("sentry")->lastActionName == "goToGKPlace"; }, 600));
    ASSERT_TRUE(runUntil([&] { return at("sentry").distance(post) < 1.0f; }, 60 * 20));
    EXPECT_NE(automaton()->getState(), "dying");
    EXPECT_TRUE(tree("sentry")->swordDrawn) << "an alerted guard keeps its sword";
}
