// What the rest of the game learns of the player through its wiring: the kill camera chosen by
// the player's kill name and stepped by its kill, the shadow particles of kinds 4 and 5 that
// follow the player's standing in the light, and the script methods on its life and points.
#include <gtest/gtest.h>

#include "core/script/LuaManager.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/PlayerLevel.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/camera/KillCamera.h"
#include "graphics/fx/ParticleEffectComponent.h"

using player_level::PlayerLevel;

namespace {

// Drives a loaded level from outside the player and reads back what other systems made of it. The
// tests act through the player's own components, the world or a script line, then let the level
// run some steps so the change can reach the camera, the particle effects or the character's
// physics. Cameras, entities, scripts and the world are singletons, so a test looks them up and is
// not handed them. Most checks come after a run; those placed before one show that the effect is
// immediate.
class PlayerWiring : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        // Sixty steps pass before a test acts, so it starts from a running level and not from the
        // state right after loading.
        run(60);
    }
    bool lua(const std::string& line) { return LuaManager::getInstance()->runString(line.c_str()); }
    // Finds the effect by its entity's name and gives null when no such entity carries one, so the
    // caller asserts before using it.
    ParticleEffectComponent* shadeHost() {
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>())
            if (entity->name == "ShadeHost") return effect;
        return nullptr;
    }
};

TEST_F(PlayerWiring, TheKillCameraFollowsThePlayersKillAndComesBackAfterIt) {
    CameraSystem& cameras = CameraSystem::getInstance();
    const KillCameraMap& killCameras = cameras.getKillCameras();
    ASSERT_TRUE(killCameras.count("kill_shadow2"));
    const KillCamera* camera = killCameras.at("kill_shadow2");
    // The name goes in before the camera is toggled, because the toggle picks its sequence from
    // it.
    animation()->setKillName("kill_shadow2");
    automaton()->changeState("silentMurder");
    animation()->executeAction("kill_shadow2", 0.5f, 0.5f, 1.0f, false);
    World::getInstance()->toggleKillCamera();
    ASSERT_TRUE(cameras.isRailCameraActive()) << "the kill is seen from the kill camera";
    const KillCameraSequence* sequence = cameras.getCurrentKillSequence();
    bool ofTheKill = false;
    // The sequences are owned by the camera, so comparing addresses tells whether the current one
    // belongs to this kill.
    for (const auto& candidate : camera->sequences) ofTheKill |= candidate.get() == sequence;
    EXPECT_TRUE(ofTheKill) << "a sequence of the player's kill name";
    ASSERT_GT(sequence->shots.size(), 1u);
    const int firstShot = sequence->currentShot;

    // The kill's frames move the shots on, once at each shot's frame.
    int changes = 0, shot = firstShot, changedAt = -1;
    // The limit of 600 steps ends the loop even if the kill never leaves its state; the state
    // check after it then fails.
    for (int i = 0; i < 600 && automaton()->getState() == "silentMurder"; ++i) {
        // Read before the step, at 30 frames a second: an action time of 0.5 s is frame 15. This
        // is the frame the step starts from.
        const int frame = int(animation()->getActionTime("kill_shadow2") * 30.0f);
        run(1);
        if (sequence->currentShot != shot) {
            if (changes++ == 0) changedAt = frame;
            shot = sequence->currentShot;
        }
    }
    EXPECT_EQ(automaton()->getState(), "idleBasic");
    // Moving between n shots takes n - 1 changes, so a count of n means the last shot's frame
    // changes the index too.
    EXPECT_EQ(changes, int(sequence->shots.size()));
    EXPECT_EQ(changedAt, sequence->shots[size_t(firstShot)].frame);
    EXPECT_FALSE(cameras.isRailCameraActive());
    EXPECT_EQ(cameras.getActiveCamera(), cameras.getGameplayCamera());
}

TEST_F(PlayerWiring, TheShadowParticlesFollowThePlayersLight) {
    ParticleEffectComponent* regenerating = shadeHost();
    ASSERT_NE(regenerating, nullptr);
    // Kind 5 is made here by hand, while the other effect comes with the level.
    Entity* around = EntityFactory::getInstance().createParticleEffect(Vector3(0, 0, 0), 5, component<ModelComponent>(),
                                                                       Vector3(0, 0, 0), Vector3(0, 0, 0));
    ParticleEffectComponent* exposed = EntityManager::getInstance().getComponent<ParticleEffectComponent>(around);
    run(2);
    // On shadow and regenerating: the shadows gather; the exposed kind waits.
    EXPECT_TRUE(regenerating->emitting);
    EXPECT_FALSE(exposed->emitting);

    // A light shining straight down ends the player's standing in shadow, which should swap the
    // two effects.
    EntityFactory::getInstance().createDirectionalLight(Vector3(0, -1, 0), Vector4(1, 1, 1, 1), 1.0f);
    run(2);
    ASSERT_EQ(shadow()->visibility, ShadowActionsComponent::Visible);
    EXPECT_FALSE(regenerating->emitting);
    EXPECT_TRUE(exposed->emitting);

    // The light is unchanged, so only the low life can stop the effect.
    life()->life = 0.5f;
    run(2);
    EXPECT_FALSE(exposed->emitting) << "not with the last of the life";
}

TEST_F(PlayerWiring, ScriptsSetLifeAndMoveThePlayerToItsPoints) {
    ASSERT_TRUE(lua("lh:setPlayerLife(150)"));
    EXPECT_FLOAT_EQ(life()->life, 150.0f) << "a script's life is not held to 100";
    ASSERT_TRUE(lua("lh:setPlayerLife(-5)"));
    EXPECT_FLOAT_EQ(life()->life, -5.0f);

    ASSERT_TRUE(lua("lh:setPlayerPos('r002')"));
    EXPECT_NEAR(position().x(), 2.0f, 1e-5f);
    EXPECT_NEAR(position().z(), 5.0f, 1e-5f);
    auto* character = component<CharacterControllerComponent>();
    // Read before any step: if only the transform had moved, the physics object would still be at
    // the old place.
    const btVector3 ghost = character->controller->getGhostObject()->getWorldTransform().getOrigin();
    EXPECT_NEAR(ghost.x(), 2.0f, 1e-5f) << "the character stands there at once";
    // Thirty steps show that the controller does not pull the player back.
    run(30);
    EXPECT_NEAR(position().x(), 2.0f, 1e-3f);
    EXPECT_NEAR(position().z(), 5.0f, 1e-3f);

    // An absent name changes nothing.
    ASSERT_TRUE(lua("lh:setPlayerPos('r404') lh:updatePlayerRespawn('r404')"));
    EXPECT_NEAR(position().x(), 2.0f, 1e-3f);
    // The z of the stored start placement is still 3, so the unknown name left the respawn point
    // alone.
    EXPECT_NEAR(transform()->initial._43, 3.0f, 1e-5f);

    // The respawn point: where the next respawn puts the player.
    ASSERT_TRUE(lua("lh:setPlayerPos('r001') lh:updatePlayerRespawn('r002')"));
    // The player stands at z 3 while the respawn point is at z 5, so the respawn below has a
    // visible effect.
    EXPECT_NEAR(position().z(), 3.0f, 1e-5f);
    World::getInstance()->respawnRequested = true;
    run(1);
    EXPECT_NEAR(position().x(), 2.0f, 1e-3f);
    EXPECT_NEAR(position().z(), 5.0f, 1e-3f);
    // Life was left at -5 above, so 100 can only come from the respawn.
    EXPECT_FLOAT_EQ(life()->life, 100.0f);
}

}  // namespace
