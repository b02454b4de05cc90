// The cemetery's lessons met in orders other than the one they are told in, as a player plays
// them with keys and mouse from the level's start: each lesson's signs are up on the screen while
// that lesson stands, and gone once it is done or passed.
//
// - The aim held already as the aim's sign comes up: the teleport's sign stands in its place, and
//   a teleport from the aim ends the lesson with the aim's sign gone.
// - The player walks on from the goddess without a teleport, past the trigger of her next lesson
//   and round the guard's: the teleport's lesson is passed, and the aim, back by its signs,
//   brings neither up again. The guard is killed from behind before his lesson; walked into
//   afterwards, the lesson counts that kill: its sign does not come up, the hints to hide the
//   body and call the crow follow and the lesson ends; past the hidden body the hints go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "playthrough/WholeGame.h"
#include "support/XWindows.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

class CemeteryLessonsInAnyOrder : public WholeGame {
protected:
    // A sequence of that root runs, the newest or not.
    bool runs(const std::string& root) {
        for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
            if (entity->tag == "CINE_SEQ" && behaviour->tree && behaviour->tree->root && behaviour->tree->root->name == root)
                return true;
        return false;
    }
    // The step that sequence runs, or "".
    std::string stepOf(const std::string& root) {
        for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
            if (entity->tag == "CINE_SEQ" && behaviour->tree && behaviour->tree->root &&
                behaviour->tree->root->name == root)
                return behaviour->tree->current ? behaviour->tree->current->name : "";
        return "";
    }

    // From the launcher through the intro and the walk to the goddess, to the moment she hands
    // the player back its control, before the aim's sign.
    void toTheGoddessesLessons() {
        // 640 x 480, English subtitles; then Start.
        ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Return"));
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("cementerio"); }, 100)) << "the cemetery loads";
        ASSERT_TRUE(focusGameWindow());
        ASSERT_TRUE(sequenceRuns("cineSeq01"));
        ASSERT_TRUE(passUntil([&] { return cameras().getTitleLogo().shown; }, 100)) << "the title comes up";
        tapKeys("Return");
        ASSERT_TRUE(passUntil([&] { return !runs("cineSeq01"); }, 600)) << "the player is born";
        ASSERT_TRUE(learnTheMouseTurn());
        ASSERT_TRUE(walk({{0, 1, 8}}, [&] { return runs("cineSeq02"); })) << "the walk to the goddess";
        ASSERT_TRUE(passUntil([&] { return stepOf("cineSeq02") == "audio3"; }, 900)) << "she gives the powers";
        note("the powers are given");
    }
};

}  // namespace

TEST_F(CemeteryLessonsInAnyOrder, TheAimHeldAsItsSignComesUpShowsTheTeleportsSignInItsPlace) {
    toTheGoddessesLessons();
    if (HasFatalFailure()) return;
    // In the dark where she left the player, turned down the walk, the aim held at once, before
    // the aim's sign comes up.
    ASSERT_TRUE(faceToward(btVector3(0.3f, 1, 0)));
    xdo("mousedown 3");
    ASSERT_TRUE(passUntil([&] { return playerState() == "idleShadow"; }, 20)) << "the player aims";
    ASSERT_EQ(stepOf("cineSeq02"), "audio3") << "before the aim's sign";
    ASSERT_TRUE(passUntil([&] { return stepOf("cineSeq02") == "tutorialTeleport"; }, 60)) << "the teleport's lesson";
    for (int i = 0; i < 20; ++i) advance();
    EXPECT_TRUE(signShown("t003")) << "the teleport's sign for the aim held";
    EXPECT_FALSE(signShown("t002")) << "in the aim's sign's place";
    theSignIsDrawn("t003");
    theSignIsNotDrawn("t002");
    if (HasFatalFailure()) return;
    note("the teleport's sign with the aim held");

    // The aim on a place to go to, and Space: the lesson is done, the aim's sign stays down.
    const btVector3 before = playerPosition();
    ASSERT_TRUE(aimAtTheGround()) << "the aim finds a place to go to";
    ASSERT_TRUE(teleport());
    EXPECT_GT((playerPosition() - before).length(), 1.0f) << "the player went where it aimed";
    ASSERT_TRUE(passUntil([&] { return !runs("cineSeq02"); }, 20)) << "the teleport ends the lesson";
    EXPECT_FALSE(signShown("t002")) << "the aim's sign stays down";
    // Up the walk to the aim's sign: it is not there.
    ASSERT_TRUE(walk({{0.3f, 1, 9}}, nullptr));
    ASSERT_TRUE(faceToward(btVector3(0.3f, 1, 0)));
    theSignIsNotDrawn("t002");
}

TEST_F(CemeteryLessonsInAnyOrder, PastTheLessonsWithoutATeleportAndTheGuardKilledBeforeHisOwn) {
    toTheGoddessesLessons();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(passUntil([&] { return stepOf("cineSeq02") == "tutorialTeleport"; }, 60));
    EXPECT_TRUE(signShown("t002"));

    // Down the walk, no teleport, into the trigger past the first one: the goddess moves on, and
    // the teleport's lesson is passed.
    ASSERT_TRUE(walk({{0.3f, 1, 8}, {0.3f, 1, -3}}, [&] { return runs("CineSeq03"); })) << "on past the first teleport";
    note("the goddess moves on");
    ASSERT_TRUE(passUntil([&] { return !runs("cineSeq02"); }, 20)) << "the teleport's lesson is over";
    // Back by the signs of the aim and the teleport, and the aim held there: neither comes up.
    ASSERT_TRUE(walk({{0.3f, 1, 9}}, nullptr)) << "back up the walk";
    ASSERT_TRUE(faceToward(btVector3(0.3f, 1, 0)));
    xdo("mousedown 3");
    ASSERT_TRUE(passUntil([&] { return playerState() == "idleShadow"; }, 20)) << "the player aims";
    for (int i = 0; i < 20; ++i) advance();
    theSignIsNotDrawn("t003");
    xdo("mouseup 3");
    ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 40));
    for (int i = 0; i < 20; ++i) advance();
    theSignIsNotDrawn("t002");
    if (HasFatalFailure()) return;
    note("the aim brings no sign back");

    // Round the guard's trigger on the walk's east side, and the guard killed from behind.
    Entity* guard = named("txu_g001");
    ASSERT_NE(guard, nullptr);
    killFromBehind("txu_g001", {{3.8f, 1, 8}, {3.8f, 1, -7}, {3.8f, 1, -13}, {-1.5f, 1, -13.5f}}, false);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(runs("CineSeq04")) << "the guard's lesson has not begun";
    EXPECT_FALSE(signShown("t005"));

    // Into the guard's trigger: the lesson counts the kill.
    ASSERT_TRUE(walk({{0, 1, -9.5f}}, [&] { return runs("CineSeq04"); })) << "into the guard's trigger";
    note("the guard's lesson after his kill");
    ASSERT_TRUE(walk({{0.3f, 1, -6.5f}}, nullptr));
    ASSERT_TRUE(faceToward(btVector3(1.6f, 1, -11.5f)));
    for (int i = 0; i < 20; ++i) advance();
    theSignIsNotDrawn("t005");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(passUntil([&] { return !runs("CineSeq04"); }, 600))
        << "the hint to hide the body follows, and the guard's lesson ends";
    EXPECT_TRUE(signShown("t007"));
    ASSERT_TRUE(faceToward(btVector3(1.6f, 1, -15)));
    theSignIsDrawn("t006");
    EXPECT_FALSE(signShown("t005"));
    if (HasFatalFailure()) return;
    note("the hints of the kill");

    // Past the hidden body: the hints go.
    ASSERT_TRUE(walk({{0.3f, 1, -13}, {0, 1, -18}}, nullptr)) << "past the body";
    EXPECT_TRUE(passUntil([&] { return !signShown("t006") && !signShown("t007"); }, 20)) << "the hints go";
    ASSERT_TRUE(walk({{0.3f, 1, -11}}, nullptr));
    ASSERT_TRUE(faceToward(btVector3(1.6f, 1, -15)));
    theSignIsNotDrawn("t006");
    ASSERT_TRUE(walk({{-6.0f, 1, -16.5f}, {-9.5f, 1, -16.5f}}, nullptr, 600, 0.5f)) << "to before the old plot's wall";
    ASSERT_TRUE(faceToward(btVector3(-8.5f, 1, -20)));
    theSignIsNotDrawn("t007");
}
