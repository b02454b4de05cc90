// The player's life: the strict thresholds of the powers, the drain under point lights that
// never takes the last of it, the regeneration capped at 100, the game's own changes kept
// within 0 to 100, the named points, and the death cry that never names a tenth file.
#include <gtest/gtest.h>

#include "core/entity/Entity.h"
#include "gameplay/player/DeathVoice.h"
#include "gameplay/player/PlayerControllerComponent.h"

namespace {

// Needs no level and no entity manager: the component is tested alone on a bare entity. The entity
// is declared first because the controller is built with its address, and members are built in the
// order of declaration.
class PlayerController : public ::testing::Test {
protected:
    Entity player{1};
    PlayerControllerComponent controller{&player};
};

TEST_F(PlayerController, ThePowersNeedMoreThanTheirThresholds) {
    // Each threshold is tried at its exact value and just above: 5 for the shadow, 0.4 for
    // sustaining it and 25 for the teleport. The exact value must give false, so turning a > into
    // a >= would fail here.
    const struct {
        float life;
        bool shadow, sustain, teleport;
    } cases[] = {
        {5.0f, false, true, false}, {5.1f, true, true, false}, {0.4f, false, false, false},
        {0.41f, false, true, false}, {25.0f, true, true, false}, {25.1f, true, true, true},
    };
    for (const auto& c : cases) {
        controller.life = c.life;
        EXPECT_EQ(controller.canCreateShadow(), c.shadow) << c.life;
        EXPECT_EQ(controller.canSustainShadow(), c.sustain) << c.life;
        EXPECT_EQ(controller.canTeleport(), c.teleport) << c.life;
    }
}

TEST_F(PlayerController, LightDrainsButNeverTakesTheLastOfTheLife) {
    controller.life = 0.3f;
    controller.drainLife();
    // A drain takes 0.4, and with only 0.3 left it takes nothing at all instead of cutting life to
    // zero.
    EXPECT_FLOAT_EQ(controller.life, 0.3f);
    controller.life = 0.5f;
    controller.drainLife();
    EXPECT_NEAR(controller.life, 0.1f, 1e-6f);
    // From 0.5 the first drain left 0.1, which is less than one portion, so repeating it must
    // change nothing.
    for (int i = 0; i < 10; ++i) controller.drainLife();
    EXPECT_NEAR(controller.life, 0.1f, 1e-6f);
    controller.life = 50.0f;
    controller.drainLife();
    EXPECT_FLOAT_EQ(controller.life, 49.6f);
}

TEST_F(PlayerController, RegenerationStopsAtAHundredAndOnlyWhileSwitchedOn) {
    controller.life = 99.8f;
    controller.regenerateLife();
    // The gain is cut at the limit: 99.8 ends at 100 exactly, and the second call starts from the
    // limit itself.
    EXPECT_FLOAT_EQ(controller.life, 100.0f);
    controller.regenerateLife();
    EXPECT_FLOAT_EQ(controller.life, 100.0f);
    controller.life = 40.0f;
    controller.regenerationEnabled = false;
    controller.regenerateLife();
    EXPECT_FLOAT_EQ(controller.life, 40.0f);
}

TEST_F(PlayerController, TheGamesChangesKeepLifeWithinZeroAndAHundred) {
    // Unlike the drain, this change may empty life: 0.1 - 0.15 would be -0.05 and is raised to 0.
    // At the other end 99.5 + 1 is cut from 100.5 to 100, and 30 - 25 gives a plain 5.
    controller.life = 0.1f;
    controller.changeLife(-0.15f);
    EXPECT_FLOAT_EQ(controller.life, 0.0f);
    controller.life = 99.5f;
    controller.changeLife(1.0f);
    EXPECT_FLOAT_EQ(controller.life, 100.0f);
    controller.life = 30.0f;
    controller.changeLife(-25.0f);
    EXPECT_FLOAT_EQ(controller.life, 5.0f);
}

TEST_F(PlayerController, ResetRestoresLifeAndSilenceButKeepsPointsAndSwitch) {
    Matrix first, second;
    matrixTranslation(&first, 1, 2, 3);
    matrixTranslation(&second, 9, 9, 9);
    controller.addNamedPoint("rc001", first);
    // A second matrix under a known name is ignored. The two differ in each coordinate, so the
    // comparison below tells which one was kept.
    controller.addNamedPoint("rc001", second);
    controller.addNamedPoint("007", second);
    ASSERT_NE(controller.getNamedPoint("rc001"), nullptr);
    EXPECT_EQ(*controller.getNamedPoint("rc001"), first) << "the first matrix under a name stays";
    EXPECT_NE(controller.getNamedPoint("007"), nullptr);
    // Read as numbers, "007" and "7" would be the same point; an unknown name gives a null
    // pointer.
    EXPECT_EQ(controller.getNamedPoint("7"), nullptr) << "names are text, not numbers";
    EXPECT_EQ(controller.getNamedPoint("r999"), nullptr);

    controller.life = 12.0f;
    controller.noiseRadiusSq = 144.0f;
    // Switched off because it starts on: if reset restored the switch along with life and noise,
    // it would read true afterwards.
    controller.regenerationEnabled = false;
    controller.reset();
    EXPECT_FLOAT_EQ(controller.life, 100.0f);
    EXPECT_FLOAT_EQ(controller.noiseRadiusSq, 0.0f);
    EXPECT_FALSE(controller.regenerationEnabled);
    EXPECT_NE(controller.getNamedPoint("rc001"), nullptr);
}

TEST(DeathVoice, TheCryIsOneOfNineFiles) {
    // The whole part of the number picks the file, so 1.99 still gives 1 and 5.5 gives 5. The
    // upper end, 10.0, would pick a tenth and is held at 9.
    const struct {
        float random;
        const char* file;
    } cases[] = {
        {1.0f, "data/sfx/9_death_1.mp3"}, {1.99f, "data/sfx/9_death_1.mp3"}, {5.5f, "data/sfx/9_death_5.mp3"},
        {9.999f, "data/sfx/9_death_9.mp3"}, {10.0f, "data/sfx/9_death_9.mp3"},
    };
    for (const auto& c : cases) EXPECT_EQ(deathVoiceFile(c.random), c.file) << c.random;
}

}  // namespace
