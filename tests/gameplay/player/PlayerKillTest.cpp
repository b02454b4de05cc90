// The kill in the player's test level with a guard in it, through the World's fixed updates:
// the kill's choice by the light at the victim, the shadow kill's snake, shadows and the body
// taken away at its end, and a kill cut short, which still hands the player back to the physics
// world and the gameplay camera.
#include <gtest/gtest.h>

#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerKillLevel.h"
#include "gameplay/player/PlayerLevel.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/ParticleEffectComponent.h"

using player_level::PlayerLevel;

namespace {

class PlayerKillSequence : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        // Two ahead of the player, looking the same way.
        ASSERT_TRUE(load(player_level::withGuard(player_level::guardObject("-1 0 0 0 1 0 0 0 -1", 0, 1))));
        run(10);
        ASSERT_NE(guard(), nullptr);
    }
    void TearDown() override {
        ShadowSystem::getInstance().clear();
        PlayerLevel::TearDown();
    }
    Entity* guard() { return EntityManager::getInstance().findEntityByName("g001"); }
    btVector3 guardPosition() {
        return *EntityManager::getInstance().getComponent<TransformComponent>(guard())->getPosition();
    }
    void moon() { EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(1, 1, 1, 1), 1.0f); }
    // The kill as action 1 starts it.
    void startKill() {
        ASSERT_TRUE(automaton()->findBackstabTarget());
        automaton()->changeState("silentMurder");
    }
};

TEST_F(PlayerKillSequence, TheLightAtTheVictimsFeetAndThePlayersShadowChooseTheKill) {
    struct Case {
        const char* what;
        bool moonUp, volume, pointLight;
        int playerVisibility;
        KillKind kind;
    };
    const Case cases[] = {
        {"both in the dark", false, false, false, ShadowActionsComponent::OnShadow, KillShadow},
        {"the player seen", false, false, false, ShadowActionsComponent::Visible, KillPlain},
        {"the victim in the moonlight", true, false, false, ShadowActionsComponent::OnShadow, KillPlain},
        {"moonlight, but a shadow volume at the victim", true, true, false, ShadowActionsComponent::OnShadow, KillShadow},
        {"a torch at the victim", false, false, true, ShadowActionsComponent::OnShadow, KillPlain},
    };
    AnimationComponent* kills = animation();
    automaton()->killKind = 0;
    for (const Case& c : cases) {
        const btVector3 at = guardPosition();
        std::vector<Entity*> made;
        if (c.moonUp) made.push_back(EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(1, 1, 1, 1), 1.0f));
        if (c.pointLight)
            made.push_back(EntityFactory::getInstance().createPointLight(Vector4(at.x(), at.y(), at.z(), 1),
                                                                         Vector4(1, 1, 1, 1), 1.0f, 4.0f, true));
        if (c.volume) {
            ShadowSystem::getInstance().createShadow(Vector3(at.x(), 0, at.z()), Vector3(0, 1, 0));
            for (int i = 0; i < 200; ++i) ShadowSystem::getInstance().update(step);
        }
        shadow()->visibility = c.playerVisibility;
        EXPECT_EQ(kills->chooseKill(position(), at), c.kind) << c.what;
        EXPECT_EQ(kills->getKillName(), c.kind == KillShadow ? "kill_shadow" : "kill") << c.what;
        // Each choice starts from fresh counts for the comparison of names.
        kills->buildKillLists({{"kill"}, {"kill2"}, {"kill_shadow", 1}, {"kill_shadow2", 1}, {"kill_air", 0, 1},
                               {"kill_panic", 0, 0, 0, 1}});
        for (Entity* light : made) EntityManager::getInstance().destroyEntity(light, true);
        ShadowSystem::getInstance().clear();
    }
    // The recorded kinds from above and on the fallen choose by themselves.
    automaton()->killKind = 2;
    EXPECT_EQ(kills->chooseKill(position(), guardPosition()), KillAir);
    EXPECT_EQ(kills->getKillName(), "kill_air");
    automaton()->killKind = 4;
    EXPECT_EQ(kills->chooseKill(position(), guardPosition()), KillPanic);
    EXPECT_EQ(kills->getKillName(), "kill_panic");
}

TEST_F(PlayerKillSequence, AShadowKillRaisesTheSnakeAndTakesTheBodyAwayAtTheEnd) {
    // In the dark, standing on shadow.
    run(5);
    ASSERT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    startKill();
    ASSERT_EQ(automaton()->getState(), "silentMurder");
    const std::string kill = animation()->getKillName();
    ASSERT_TRUE(kill == "kill_shadow" || kill == "kill_shadow2") << kill;
    EXPECT_TRUE(EntityManager::getInstance().getComponent<ModelComponent>(automaton()->snake)->enabled);
    EXPECT_TRUE(BTSystem::getInstance().murderFlag) << "witnesses see the murder";
    ParticleEffectComponent* shadows = nullptr;
    for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>())
        if (entity->name == "murder_shadows") shadows = effect;
    ASSERT_NE(shadows, nullptr);
    EXPECT_FLOAT_EQ(shadows->duration, 4.0f) << "the shadows stop coming after 4 s";
    EXPECT_NEAR(position().distance(guardPosition()), 0.0f, 1.5f) << "placed at the victim";
    EXPECT_FALSE(inPhysicsWorld());

    ASSERT_TRUE(runUntilState("idleBasic", 600));
    EXPECT_EQ(automaton()->lastVictim, guard()) << "its death effects ran";
    EXPECT_FALSE(EntityManager::getInstance().getComponent<ModelComponent>(automaton()->snake)->enabled);
    EXPECT_FALSE(guard()->active) << "the body goes with the shadows";
    EXPECT_FLOAT_EQ(guardPosition().y(), -1000.0f);
    EXPECT_EQ(automaton()->killTarget, nullptr);
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_EQ(CameraSystem::getInstance().getActiveCamera(), CameraSystem::getInstance().getGameplayCamera());
}

TEST_F(PlayerKillSequence, AKillCutShortStillGivesThePlayerBackAndClosesTheKillCamera) {
    moon();
    run(3);
    startKill();
    CameraSystem& cameras = CameraSystem::getInstance();
    ASSERT_TRUE(cameras.isKillCameraShown());
    ASSERT_FALSE(inPhysicsWorld());
    run(5);
    // A guard's blow.
    automaton()->changeState("dying");
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_FALSE(cameras.isKillToggleOpen());
    EXPECT_EQ(cameras.getActiveCamera(), cameras.getGameplayCamera());
    // The next kill opens its camera again.
    automaton()->changeState("idleBasic");
    World::getInstance()->toggleKillCamera();
    EXPECT_TRUE(cameras.isKillToggleOpen());
    World::getInstance()->toggleKillCamera();
}

TEST_F(PlayerKillSequence, EachShotChangesOnceAndTheDeathEffectsRunOnce) {
    moon();
    run(3);
    startKill();
    CameraSystem& cameras = CameraSystem::getInstance();
    const KillCameraSequence* sequence = cameras.getCurrentKillSequence();
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(animation()->getKillName(), "kill");
    // Count the shot changes over the whole kill: one per shot frame the animation passes.
    int changes = 0, shot = sequence->currentShot;
    int victims = 0;
    Entity* seen = nullptr;
    for (int updates = 0; automaton()->getState() == "silentMurder" && updates < 1000; ++updates) {
        run(1);
        if (sequence->currentShot != shot) {
            ++changes;
            shot = sequence->currentShot;
        }
        if (automaton()->lastVictim != seen) {
            ++victims;
            seen = automaton()->lastVictim;
        }
    }
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    // A one-shot sequence shows its only shot again, which this count cannot see.
    const int expected = sequence->shots.size() > 1 ? int(sequence->shots.size()) : 0;
    EXPECT_EQ(changes, expected) << "each shot's frame comes once, however long it lasts";
    EXPECT_EQ(victims, 1);
    EXPECT_EQ(seen, guard());
}

}  // namespace
