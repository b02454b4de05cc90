// The silent kills as a player makes them: a guard stands in the player's test level, the left
// button kills (from behind, on a fallen guard, and from a wall above after a teleport), the kill
// camera shows its shots over the gameplay view, and the victim dies into a corpse. The guards'
// senses play no part: each guard stands where the level or the test puts it.
#include <gtest/gtest.h>

#include <vector>

#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerGame.h"
#include "gameplay/player/PlayerKillLevel.h"
#include "graphics/character/AnimationComponent.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

namespace {

using player_level::guardObject;
using player_level::withGuard;

class PlayerKill : public PlayerGame {
protected:
    virtual std::string scene() const = 0;
    void prepare() override { folder->writeScene("playground", scene()); }

    Entity* guard() { return EntityManager::getInstance().findEntityByName("g001"); }
    EnemyDataComponent* guardData() { return EntityManager::getInstance().getComponent<EnemyDataComponent>(guard()); }
    bool isCorpse() {
        auto* tree = EntityManager::getInstance().getComponent<BTComponent>(guard());
        return tree && dynamic_cast<BTDeadEnemy*>(tree->tree) && !guardData()->enabled;
    }
    bool playerInWorld() {
        auto* character = EntityManager::getInstance().getComponent<CharacterControllerComponent>(player());
        return character && character->controller &&
               PhysicsSystem::getInstance().isInWorld(character->controller->getGhostObject());
    }
    void lightTheLevel() {
        EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(1, 1, 1, 1), 1.0f);
        for (int i = 0; i < 3; ++i) step();
    }

    // The kill from the moment the button went down: the kill camera's shots over the gameplay
    // view, the victim's death effects once, the way back to the gameplay camera, the corpse.
    void playTheKill(const std::string& killName, const std::vector<uint32_t>& gameplayView) {
        CameraSystem& cameras = CameraSystem::getInstance();
        ASSERT_TRUE(waitForState("silentMurder"));
        EXPECT_EQ(automaton()->killTarget, guard());
        EXPECT_EQ(automaton()->animation->getKillName(), killName);
        EXPECT_TRUE(cameras.isKillCameraShown()) << "the kill camera is the one in use";
        EXPECT_TRUE(cameras.isRailCameraActive());
        EXPECT_FALSE(playerInWorld()) << "out of the physics world during the kill";
        const std::vector<uint32_t> firstShot = frame();
        EXPECT_GT(changedPixels(gameplayView, firstShot), W * H / 20) << "the kill camera's view, not the gameplay view";

        const int shot = cameras.getCurrentKillSequence()->currentShot;
        ASSERT_TRUE(passUntil([&] { return automaton()->lastVictim == guard(); }, 200)) << "the death effects run";
        EXPECT_NE(cameras.getCurrentKillSequence()->currentShot, shot) << "at the first shot change";
        EXPECT_EQ(guardData()->alertState, EnemyDataComponent::Calm);
        EXPECT_GT(changedPixels(firstShot, frame()), W * H / 20) << "the next shot shows another view";

        ASSERT_TRUE(waitForState("idleBasic", 300)) << "the state ends with the kill's animation";
        EXPECT_FALSE(cameras.isKillCameraShown());
        EXPECT_EQ(cameras.getActiveCamera(), cameras.getGameplayCamera());
        EXPECT_TRUE(playerInWorld());
        ASSERT_TRUE(passUntil([&] { return isCorpse(); }, 200)) << "the victim dies into a corpse";
        EXPECT_TRUE(guard()->active) << "its body stays in the level";
    }
};

class PlayerKillFromBehind : public PlayerKill {
    // Two ahead of the player, looking the same way.
    std::string scene() const override { return withGuard(guardObject("-1 0 0 0 1 0 0 0 -1", 0, 1)); }
};

TEST_F(PlayerKillFromBehind, TheLeftButtonKillsTheGuardFromBehind) {
    lightTheLevel();
    const std::vector<uint32_t> before = frame();
    xdo("click 1");
    playTheKill("kill", before);
    EXPECT_NE(SoundSystem::getInstance().findSoundInstance("player_data/sfx/kill.ogg"), nullptr);
    EXPECT_NE(SoundSystem::getInstance().findSoundInstance("kill"), nullptr) << "the victim's cry";
}

class PlayerKillOfTheFallen : public PlayerKill {
    // Three ahead of the player, facing it.
    std::string scene() const override { return withGuard(guardObject("1 0 0 0 1 0 0 0 1", 0, 0)); }
};

TEST_F(PlayerKillOfTheFallen, AFallenGuardWithinReachIsKilledWhereItLies) {
    lightTheLevel();
    // Out of reach from behind (it faces the player), but lying on the ground.
    xdo("click 1");
    for (int i = 0; i < 5; ++i) step();
    ASSERT_NE(automaton()->getState(), "silentMurder") << "a guard facing the player is no target from behind";
    guardData()->setAlertState(EnemyDataComponent::Fallen);
    const btVector3 front = *EntityManager::getInstance().getComponent<TransformComponent>(guard())->getFront();
    const std::vector<uint32_t> before = frame();
    xdo("click 1");
    ASSERT_TRUE(waitForState("silentMurder"));
    EXPECT_EQ(automaton()->killKind, 4);
    const btVector3 turned = *EntityManager::getInstance().getComponent<TransformComponent>(guard())->getFront();
    EXPECT_LT(turned.dot(front), -0.99f) << "the victim turns round";
    playTheKill("kill_panic", before);
}

class PlayerKillFromAbove : public PlayerKill {
    // The player faces the wall (-x) from (0, 1, 4); the guard stands at the wall's foot.
    std::string scene() const override {
        return withGuard(guardObject("-1 0 0 0 1 0 0 0 -1", -2.7f, 4), "0 0 1 0 1 0 -1 0 0 0 1 4");
    }
};

TEST_F(PlayerKillFromAbove, ATeleportOntoTheWallOverAGuardKillsItFromAbove) {
    // The aim climbs the wall until it points high on its face.
    xdo("mousedown 3");
    ASSERT_TRUE(waitForState("idleShadow"));
    auto onHighWall = [&] {
        return shadow()->targetFound && shadow()->targetValid && shadow()->targetNormal.x() > 0.9f &&
               shadow()->target.y() > 2.6f && shadow()->target.y() < 3.6f;
    };
    const float start = camera()->getForward().y;
    int direction = -1;
    for (int i = 0; i < 60 && !onHighWall(); ++i) {
        xdo("mousemove_relative -- 0 " + std::to_string(25 * direction));
        step();
        if (i == 3 && camera()->getForward().y < start) direction = 1;
    }
    btVector3 facing;
    automaton()->transform->getFrontFlipX(facing);
    ASSERT_TRUE(onHighWall()) << "facing " << facing.x() << " " << facing.z() << " camera " << camera()->getForward().x
                              << " " << camera()->getForward().y << " found " << shadow()->targetFound << " normal "
                              << shadow()->targetNormal.x() << " aimed at " << shadow()->target.x() << " " << shadow()->target.y() << " "
                              << shadow()->target.z();
    const std::vector<uint32_t> before = frame();
    xdo("keydown space");
    ASSERT_TRUE(waitForState("teleporting", 20));
    xdo("keyup space");
    xdo("mouseup 3");
    ASSERT_TRUE(passUntil([&] { return automaton()->getState() == "silentMurder"; }, 100))
        << "from the wall straight into the kill, not off the wall: " << automaton()->getState();
    EXPECT_EQ(automaton()->killKind, 2);
    playTheKill("kill_air", before);
}

}  // namespace
