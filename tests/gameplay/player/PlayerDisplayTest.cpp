// The player as a person plays it: real key and mouse events from xdotool into the game window
// under Xvfb, the game's own main loop and fixed step, the picture read back. The level is the
// player's test level, dark unless a test puts up a moon. Each step waits for the state it
// brings, never for a time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/script/LuaManager.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/PlayerGame.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "gameplay/player/ShadowComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "platform/gfx/Effect.h"

namespace {

// The waits follow the chain of states in order: walk, accelerate, run, then brake, walk and
// idleBasic. waitForState compares the state before each step, so a short state such as
// "accelerate" or "brake" must be waited for right after the key event that brings it.
TEST_F(PlayerGame, HoldingWWalksShiftRunsAndLettingGoBrakes) {
    const btVector3 start = position();
    const std::vector<uint32_t> before = frame();
    xdo("keydown w");
    ASSERT_TRUE(waitForState("walk"));
    // Forward is towards negative z here, so a walk of one unit lowers z by one.
    ASSERT_TRUE(passUntil([&] { return position().z() < start.z() - 1.0f; }));
    EXPECT_NEAR(position().x(), start.x(), 0.2f) << "straight ahead, away from the camera";
    EXPECT_GT(changedPixels(before, frame()), W * H / 50) << "the picture moves with the player";
    EXPECT_NEAR(PlayerLocomotion::getInstance().currentSpeed, PlayerLocomotion::getInstance().walkSpeed, 0.003f);

    xdo("keydown shift");
    ASSERT_TRUE(waitForState("accelerate"));
    ASSERT_TRUE(waitForState("run"));
    // Being in "run" does not yet mean full speed, so the speed gets its own wait before the
    // emitter is looked at.
    ASSERT_TRUE(passUntil([&] { return PlayerLocomotion::getInstance().currentSpeed > 0.06f; }));
    EXPECT_EQ(automaton()->currentEmitter->gait, "run");
    EXPECT_NE(automaton()->currentEmitter->file.find("_run."), std::string::npos);

    xdo("keyup shift");
    ASSERT_TRUE(waitForState("brake"));
    ASSERT_TRUE(waitForState("walk"));
    xdo("keyup w");
    ASSERT_TRUE(waitForState("idleBasic"));
    const btVector3 stopped = position();
    for (int i = 0; i < 10; ++i) step();
    EXPECT_LT(position().distance(stopped), 0.3f) << "it comes to rest";
}

TEST_F(PlayerGame, TheRightButtonAimsAndTheReticleShows) {
    const std::vector<uint32_t> before = frame();
    // The count covers a 48 by 48 square at the centre. It must start near zero, or the 40 pixels
    // expected later would prove nothing about the reticle.
    ASSERT_LT(reticlePixels(before), 5);
    xdo("mousedown 3");
    ASSERT_TRUE(waitForState("idleShadow"));
    EXPECT_TRUE(shadow()->aiming);
    EXPECT_TRUE(automaton()->handParticles->emitting);
    step();
    EXPECT_GT(reticlePixels(frame()), 40) << "the reticle at the screen's centre";
    // Not over a kill camera's view.
    automaton()->animation->setKillName("kill");
    World::getInstance()->toggleKillCamera();
    ASSERT_TRUE(CameraSystem::getInstance().isRailCameraActive());
    EXPECT_LT(reticlePixels(frame()), 5);
    // The second toggle brings the gameplay view back, so the low count after the button is
    // released comes from the aim having ended and not from the kill camera.
    World::getInstance()->toggleKillCamera();
    ASSERT_FALSE(CameraSystem::getInstance().isRailCameraActive());
    xdo("mouseup 3");
    ASSERT_TRUE(waitForState("idleBasic"));
    EXPECT_LT(reticlePixels(frame()), 5);
    EXPECT_FALSE(automaton()->handParticles->emitting);
}

TEST_F(PlayerGame, AShadowGrowsWhereTheAimPointsAndShelters) {
    // A moon shows the player on the open ground.
    EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(1, 1, 1, 1), 1.0f);
    ASSERT_TRUE(passUntil([&] { return shadow()->visibility == ShadowActionsComponent::Visible; }));
    // With false, a found target is enough; it need not be one the player could teleport to.
    ASSERT_TRUE(aimAtTheGround(false));
    // Copied before the click, because the aim's own target may move on while the volume grows.
    const btVector3 target = shadow()->target;
    const float before = life()->life;
    xdo("mousedown 1");
    ASSERT_TRUE(waitForState("creatingShadow"));
    // A volume costs 5 to start, then 0.4 a step while it grows (the moon gives nothing back).
    EXPECT_LE(life()->life, before - 5.0f);
    // Leaves room for six growing steps before the state is seen: from a life of 100 the result
    // must lie between 92.6 and 95, with a little slack for rounding.
    EXPECT_GE(life()->life, before - 5.0f - 0.4f * 6 - 1e-3f);
    ASSERT_TRUE(passUntil([&] {
        ShadowComponent* volume = shadow()->heldShadow;
        return volume && volume->radius > 1.0f;
    }));
    // The pointer is kept because heldShadow becomes null on release, while the volume itself
    // lives on and is checked as it shrinks.
    ShadowComponent* volume = shadow()->heldShadow;
    const btVector3 centre = *EntityManager::getInstance().getComponent<TransformComponent>(volume->owner)->getPosition();
    EXPECT_LT(centre.distance(target), 0.01f) << "where the aim pointed";
    EXPECT_LT(life()->life, before - 5.0f) << "and it costs while it grows";
    // The right button is still down, so the player returns to the aiming stance and not to
    // "idleBasic".
    xdo("mouseup 1");
    ASSERT_TRUE(waitForState("idleShadow"));
    EXPECT_EQ(shadow()->heldShadow, nullptr);
    EXPECT_EQ(volume->state, ShadowComponent::Shrinking);
    xdo("mouseup 3");
    ASSERT_TRUE(waitForState("idleBasic"));

    // Walking into it: the player is on shadow there, though the moon shines.
    xdo("keydown w");
    ASSERT_TRUE(passUntil([&] { return ShadowSystem::getInstance().isPlayerInShadow(); }, 150));
    step();
    EXPECT_EQ(shadow()->visibility, ShadowActionsComponent::OnShadow);
    xdo("keyup w");
}

TEST_F(PlayerGame, TheTeleportTakesThePlayerToTheTarget) {
    ASSERT_TRUE(aimAtTheGround());
    const btVector3 destination = shadow()->destination;
    // A target close by would let the arrival check pass without any teleport.
    ASSERT_GT(position().distance(destination), 1.0f);
    const float before = life()->life;
    xdo("keydown space");
    ASSERT_TRUE(waitForState("teleporting", 20));
    // Both are let go during the flight, so the landing leads to "idleBasic" and not back into the
    // aim.
    xdo("keyup space");
    xdo("mouseup 3");
    EXPECT_FLOAT_EQ(life()->life, before - 25.0f) << "a teleport costs 25";
    EXPECT_NE(SoundSystem::getInstance().findSoundInstance("player_teleport"), nullptr);
    ASSERT_TRUE(waitForState("idleBasic"));
    // Height is left out of the distance. An offset of 0.05 on both axes gives about 0.07 and
    // passes.
    EXPECT_LT(std::hypot(position().x() - destination.x(), position().z() - destination.z()), 0.1f);
}

TEST_F(PlayerGame, AShadowAndATeleportAskedForInOneUpdateStartOnlyTheShadow) {
    ASSERT_TRUE(aimAtTheGround());
    const float before = life()->life;
    // No pass runs between the two presses, so the game meets both in the same update.
    xdo("keydown space mousedown 1");
    ASSERT_TRUE(waitForState("creatingShadow", 20));
    EXPECT_EQ(SoundSystem::getInstance().findSoundInstance("player_teleport"), nullptr) << "no teleport";
    // The tolerance admits two growing steps (0.8) but is far too small to hide a teleport's 25.
    EXPECT_NEAR(life()->life, before - 5.0f, 1.0f) << "only the shadow's cost";
    xdo("keyup space mouseup 1");
    ASSERT_TRUE(waitForState("idleShadow"));
    SoundInstance* growing = SoundSystem::getInstance().findSoundInstance("create_shadow");
    ASSERT_NE(growing, nullptr);
    EXPECT_FLOAT_EQ(growing->targetVolume, 0.0f) << "the growing sound ends with the growth";
    xdo("mouseup 3");
}

TEST_F(PlayerGame, TheSpecialVisionChangesThePicture) {
    const std::vector<uint32_t> before = frame();
    xdo("keydown e");
    ASSERT_TRUE(waitForState("crouchSVision"));
    ASSERT_TRUE(waitForState("specialVision"));
    EXPECT_TRUE(World::getInstance()->specialVision);
    step();
    EXPECT_GT(changedPixels(before, frame()), W * H / 20);
    xdo("keyup e");
    ASSERT_TRUE(waitForState("riseSVision"));
    // The vision is already off when the rise begins, before the idle is reached.
    EXPECT_FALSE(World::getInstance()->specialVision);
    ASSERT_TRUE(waitForState("idleBasic"));
}

TEST_F(PlayerGame, QDropsADecoy) {
    // Counts the particle effects of kind 3; the comparison adds 1 or 0 for each effect.
    auto decoys = [] {
        int n = 0;
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>())
            n += effect->kind == 3;
        return n;
    };
    ASSERT_EQ(decoys(), 0);
    xdo("keydown q");
    // The throw is watched as an animation action, not as a state of the player. The effect gets a
    // separate wait below, since it need not exist when the action starts.
    ASSERT_TRUE(passUntil([&] { return automaton()->animation->isActionOn("decoy"); }, 20));
    xdo("keyup q");
    ASSERT_TRUE(passUntil([&] { return decoys() > 0; }));
    EXPECT_EQ(decoys(), 1) << "one decoy per throw";
    SoundInstance* sound = SoundSystem::getInstance().findSoundInstance("player_decoy");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->file, "data/sfx/decoy.ogg");
    ASSERT_TRUE(waitForState("idleBasic"));
}

TEST_F(PlayerGame, LowLifeTintsThePictureRed) {
    // Total red over the mean of green and blue. A grey picture gives about 1 and one of (130, 50,
    // 50) pixels about 2.6; the added 1 keeps a black picture from dividing by zero.
    auto balance = [](const std::vector<uint32_t>& picture) {
        double red = 0, rest = 0;
        for (uint32_t p : picture) {
            red += channel(p, 16);
            rest += 0.5 * (channel(p, 8) + channel(p, 0));
        }
        return red / (rest + 1.0);
    };
    const double healthy = balance(frame());
    ASSERT_TRUE(LuaManager::getInstance()->runString("lh:setPlayerLife(5)"));
    // The pass lets the renderer hand over the new life before the effect is read.
    step();
    float shown = 0;
    application.effect->getFloat("PlayerLife", &shown);
    EXPECT_FLOAT_EQ(shown, life()->life) << "the renderer hands the player's life to the picture";
    EXPECT_LT(shown, 10.0f);
    // Measured against the same scene at full health, so the level's own colours do not decide the
    // result.
    EXPECT_GT(balance(frame()), healthy * 1.3) << "the picture turns red";
}

}  // namespace
