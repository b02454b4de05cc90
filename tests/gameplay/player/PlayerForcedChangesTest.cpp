// Changes of the player's state forced from outside: the cinematic lock, which sends the player
// to "idleBasic" through its own state change, and the respawn. What the state being left held
// is let go on the way: the aim (reticle, aim light, close framing, the hand's shadows), a
// growing volume and its looping sound, the special vision and its sound, the flight out of the
// physics world, the wall.
#include <gtest/gtest.h>

#include "core/sound/SoundSystem.h"
#include "gameplay/player/GameplayCamera.h"
#include "gameplay/player/PlayerLevel.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"

using player_level::PlayerLevel;

namespace {

class PlayerForcedChanges : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        run(2);
    }
    // The aiming stance as the aim action starts it from the idle.
    void startAiming() {
        shadow()->enableAiming();
        automaton()->handParticles->startEmitting();
        automaton()->changeState("idleShadow");
        // A target on the stone plate ahead.
        shadow()->target = btVector3(0, 0, -3);
        shadow()->targetNormal = btVector3(0, 1, 0);
        shadow()->targetFound = true;
        shadow()->aimLight->enabled = true;
    }
    void expectAimLetGo() {
        EXPECT_FALSE(shadow()->aiming);
        EXPECT_FALSE(shadow()->enabled) << "the reticle is hidden";
        EXPECT_FALSE(shadow()->aimLight->enabled);
        EXPECT_FALSE(automaton()->handParticles->emitting);
        EXPECT_FLOAT_EQ(gameplayCameraController()->distanceTarget, gameplayCameraController()->normalDistance);
    }
    SoundInstance* sound(const char* name) { return SoundSystem::getInstance().findSoundInstance(name); }
};

TEST_F(PlayerForcedChanges, LockingWhileAimingLetsGoOfTheAim) {
    startAiming();
    ASSERT_TRUE(shadow()->aiming);
    ASSERT_FLOAT_EQ(gameplayCameraController()->distanceTarget, gameplayCameraController()->closeDistance);
    World::getInstance()->setPlayerLocked(true);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    EXPECT_TRUE(automaton()->inputLocked);
    EXPECT_TRUE(component<CharacterControllerComponent>()->walkDirection.isZero());
    expectAimLetGo();
    run(30);
    EXPECT_EQ(automaton()->getState(), "idleBasic") << "locked, the idle ignores input";

    World::getInstance()->setPlayerLocked(false);
    EXPECT_FALSE(automaton()->inputLocked);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
}

TEST_F(PlayerForcedChanges, LockingWhileAShadowGrowsEndsItsSoundAndLetsTheVolumeGo) {
    startAiming();
    automaton()->changeState("creatingShadow");
    const btVector3 at = position(), still(0, 0, 0);
    SoundSystem::getInstance().play3D("create_shadow", "data/sfx/s1crea.ogg", "create_shadow", &at, &still, true, 1,
                                      1, -1, 10000);
    shadow()->createShadow();
    ShadowComponent* volume = shadow()->heldShadow;
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->state, ShadowComponent::Growing);

    World::getInstance()->setPlayerLocked(true);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    EXPECT_FLOAT_EQ(sound("create_shadow")->targetVolume, 0.0f) << "the loop fades out";
    EXPECT_EQ(shadow()->heldShadow, nullptr);
    EXPECT_EQ(volume->state, ShadowComponent::Shrinking) << "the volume stops growing";
    expectAimLetGo();
}

TEST_F(PlayerForcedChanges, LockingInSpecialVisionSwitchesItOff) {
    automaton()->changeState("crouchSVision");
    automaton()->changeState("specialVision");
    ASSERT_TRUE(World::getInstance()->specialVision);
    ASSERT_FLOAT_EQ(sound("special_vision")->targetVolume, 0.5f);
    World::getInstance()->setPlayerLocked(true);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    EXPECT_FALSE(World::getInstance()->specialVision);
    EXPECT_FLOAT_EQ(sound("special_vision")->targetVolume, 0.0f);

    // The way out of the vision the player takes itself switches it off the same way, once.
    World::getInstance()->setPlayerLocked(false);
    automaton()->changeState("crouchSVision");
    automaton()->changeState("specialVision");
    ASSERT_TRUE(World::getInstance()->specialVision);
    automaton()->changeState("riseSVision");
    EXPECT_FALSE(World::getInstance()->specialVision);
    automaton()->changeState("idleBasic");
    EXPECT_FALSE(World::getInstance()->specialVision);
}

TEST_F(PlayerForcedChanges, LockingInFlightPutsThePlayerBackIntoTheWorld) {
    startAiming();
    shadow()->destination = btVector3(0, 0.54f, -3);
    shadow()->aimLight->enabled = false;
    shadow()->disableAiming();
    automaton()->changeState("accelerateTeleport");
    run(1);
    ASSERT_EQ(automaton()->getState(), "teleporting");
    ASSERT_FALSE(inPhysicsWorld());
    ASSERT_EQ(shadow()->visibility, ShadowActionsComponent::Teleporting);
    ASSERT_FALSE(component<ModelComponent>()->enabled);
    run(2);
    ASSERT_EQ(automaton()->getState(), "teleporting") << "still on the way";

    World::getInstance()->setPlayerLocked(true);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_TRUE(component<ModelComponent>()->enabled);
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    run(60);
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_EQ(automaton()->getState(), "idleBasic");
}

TEST_F(PlayerForcedChanges, ARespawnWhileAimingLetsGoOfTheAim) {
    startAiming();
    World::getInstance()->respawnRequested = true;
    run(1);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    expectAimLetGo();
}

TEST_F(PlayerForcedChanges, ARespawnOnAWallLeavesTheWallFirst) {
    shadow()->targetNormal = btVector3(1, 0, 0);
    shadow()->destination = btVector3(-5.3f, 1.5f, 4);
    component<CharacterControllerComponent>()->removeFromWorld();
    component<ModelComponent>()->enabled = false;
    shadow()->visibility = ShadowActionsComponent::Blended;
    life()->life = 40.0f;
    automaton()->setState("blendedWall");

    World::getInstance()->respawnRequested = true;
    run(1);
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    EXPECT_TRUE(inPhysicsWorld());
    EXPECT_TRUE(component<ModelComponent>()->enabled);
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    EXPECT_FLOAT_EQ(life()->life, 100.0f);
}

TEST_F(PlayerForcedChanges, AKillThatNeverReachesItsShotStillPutsThePlayerBack) {
    // The kill takes the player out of the world; its shots wait for a frame that never comes.
    component<CharacterControllerComponent>()->removeFromWorld();
    animation()->setKillName("kill");
    automaton()->changeState("silentMurder");
    animation()->executeAction("kill", 0.5f, 0.5f, 1.0f, false);
    ASSERT_TRUE(runUntilState("idleBasic", 600)) << "the state ends with the kill's animation";
    EXPECT_TRUE(inPhysicsWorld());
}

}  // namespace
