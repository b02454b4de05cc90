// The footsteps follow the ground under the player: at a change of ground or gait the ready
// emitter starts the new ground's file at the sounding one's loudness and takes over while the
// other fades out; standing still keeps the surface; an unknown ground falls silent. (The run's
// files, which only a running player hears, are in the game's own footsteps test.)
#include <gtest/gtest.h>

#include "core/physics/RigidbodyComponent.h"
#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/player/PlayerLevel.h"

using player_level::PlayerLevel;

namespace {

class PlayerFootsteps : public PlayerLevel {
protected:
    void SetUp() override {
        PlayerLevel::SetUp();
        ASSERT_TRUE(load());
        run(60);
    }
    void standAt(float x, float z) {
        btVector3 at = position();
        at.setX(x);
        at.setZ(z);
        transform()->setPosition(at);
    }
};

TEST_F(PlayerFootsteps, TheEmittersFollowTheGroundAndTheGait) {
    AUTPlayer* player = automaton();
    SoundInstance* grass = player->currentEmitter;
    ASSERT_EQ(grass, player->walkEmitter);
    EXPECT_EQ(grass->surface, "grass");
    grass->targetVolume = 0.6f;
    run(1);
    EXPECT_EQ(player->currentEmitter, grass) << "on grass at a walk nothing changes";

    standAt(0, -3);
    run(1);
    SoundInstance* stone = player->currentEmitter;
    ASSERT_EQ(stone, player->runEmitter) << "the other emitter takes the stone";
    EXPECT_EQ(stone->file, "data/sfx/stone_walk.ogg");
    EXPECT_EQ(stone->surface, "stone");
    EXPECT_EQ(stone->gait, "walk");
    EXPECT_FLOAT_EQ(stone->targetVolume, 0.6f) << "at the loudness of the one before";
    EXPECT_TRUE(stone->playing);
    EXPECT_FLOAT_EQ(grass->targetVolume, 0.0f) << "the grass fades out";
    EXPECT_FLOAT_EQ(grass->fadeSpeed, 3.0f);

    // Back to the grass: the ready emitter starts the grass again.
    standAt(0, 4);
    run(1);
    EXPECT_EQ(player->currentEmitter, grass);
    EXPECT_EQ(grass->file, "data/sfx/grass_walk.wav");
    EXPECT_FLOAT_EQ(stone->targetVolume, 0.0f);

    // Standing still mutes the steps but keeps their ground: walking on resumes without a switch.
    player->changeState("idleBasic");
    run(5);
    EXPECT_EQ(player->currentEmitter, grass);
    EXPECT_FLOAT_EQ(grass->targetVolume, 0.0f);
    EXPECT_EQ(grass->surface, "grass");
}

TEST_F(PlayerFootsteps, AnUnknownGroundFallsSilentUntilAKnownOneComes) {
    AUTPlayer* player = automaton();
    Entity* stoneEntity = EntityManager::getInstance().findEntityByName("stone");
    SoundSystem::getInstance().setFootstepSound(
        EntityManager::getInstance().getComponent<RigidbodyComponent>(stoneEntity)->body, "mud");
    SoundInstance* grass = player->currentEmitter;
    grass->targetVolume = 0.6f;
    const std::string otherFile = player->runEmitter->file;
    standAt(0, -3);
    run(1);
    EXPECT_EQ(player->currentEmitter, player->runEmitter) << "the emitters switch";
    EXPECT_EQ(player->currentEmitter->surface, "mud");
    EXPECT_EQ(player->currentEmitter->file, otherFile) << "but nothing of the unknown ground plays";
    EXPECT_FLOAT_EQ(grass->targetVolume, 0.0f);
    standAt(0, 4);
    run(1);
    EXPECT_EQ(player->currentEmitter, grass);
    EXPECT_EQ(grass->file, "data/sfx/grass_walk.wav");
}

}  // namespace
