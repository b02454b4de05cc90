#include <gtest/gtest.h>

#include "graphics/camera/CameraSystemFixture.h"
#include "platform/math/MathExpect.h"
#include "support/TemporaryFolder.h"

namespace {

using CameraSystemRails = CameraSystemFixture;

TEST_F(CameraSystemRails, QueuedRailsRunInTurnAndTheLastHandsBackToTheGameplayCamera) {
    addRail(1, 1.0f);
    addRail(2, 1.0f);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    system.addCamToQueue(1);
    system.addCamToQueue(2);
    // A queued id is reported before it starts.
    EXPECT_EQ(system.getCurrentRailId(), 1);
    frames(1);  // starts rail 1 at its point 1
    EXPECT_TRUE(system.isRailCameraActive());
    EXPECT_EQ(system.getCurrentRailId(), 1);
    expectNear(railCamera()->eye, Vector4(1, 5, 1, 0));
    expectNear(railCamera()->target, Vector4(1, 0, -9, 0));
    frames(2);  // the (empty) start delay, then the run to its end at 1 s
    EXPECT_NEAR(railCamera()->eye.x, 1.9999f, 1e-3f);
    frames(1);  // past the end: the finish delay (0) is over; rail 2 waits in the queue
    EXPECT_EQ(system.getRails().currentRailId, -1);
    EXPECT_EQ(system.getCurrentRailId(), 2);
    EXPECT_TRUE(system.isRailCameraActive());
    frames(1);
    EXPECT_EQ(system.getRails().currentRailId, 2);
    expectNear(railCamera()->eye, Vector4(1, 5, 2, 0));
    frames(3);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    EXPECT_EQ(system.getActiveCamera(), gameplay);
}

TEST_F(CameraSystemRails, AFrameGapOverTwoSecondsDoesNotAdvanceTheRail) {
    addRail(3, 4.0f, 1.0f);
    system.addCamToQueue(3);
    frames(1);
    World::getInstance()->renderDt = 2.5f;
    frames(5);
    EXPECT_EQ(system.getRails().railTime, 0.0f);
    EXPECT_EQ(system.getRails().delayTimer, 0.0f);
    World::getInstance()->renderDt = 0.5f;
    frames(2);  // the one-second start delay
    EXPECT_EQ(system.getRails().railTime, 0.5f);
}

TEST_F(CameraSystemRails, TheLetterboxFollowsTheRailsUnlessLocked) {
    addRail(4, 1.0f);
    system.addCamToQueue(4);
    frames(1);
    EXPECT_FALSE(system.getLetterbox().shown);  // the starting frame does not yet run the rail
    frames(1);
    EXPECT_TRUE(system.getLetterbox().shown);
    frames(5);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    frames(1);
    EXPECT_FALSE(system.getLetterbox().shown);

    system.toggleLetterbox();
    system.setLetterboxLocked(true);
    frames(2);
    EXPECT_TRUE(system.getLetterbox().shown);  // no rail runs, yet a locked letterbox stays
    addRail(5, 1.0f);
    system.setLetterboxLocked(false);
    system.toggleLetterbox();
    system.setLetterboxLocked(true);
    system.addCamToQueue(5);
    frames(3);
    EXPECT_FALSE(system.getLetterbox().shown);  // a rail runs, yet a locked letterbox stays hidden
}

TEST_F(CameraSystemRails, APausedRailHoldsAndPauseAfterRailKeepsTheRailCamera) {
    addRail(6, 1.0f);
    system.addCamToQueue(6);
    frames(2);
    system.setRailPaused(true);
    const Vector4 held = railCamera()->eye;
    frames(10);
    expectNear(railCamera()->eye, held);
    EXPECT_EQ(system.getCurrentRailId(), 6);
    system.setRailPaused(false);
    system.setPauseAfterRail(true);
    frames(5);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    EXPECT_TRUE(system.isRailPaused());
    EXPECT_TRUE(system.isRailCameraActive());
    // A rail started while the pause stands starts and holds at its point 1.
    addRail(7, 1.0f);
    system.addCamToQueue(7);
    frames(5);
    EXPECT_EQ(system.getCurrentRailId(), 7);
    expectNear(railCamera()->eye, Vector4(1, 5, 7, 0));
}

TEST_F(CameraSystemRails, AQueuedIdWithoutARailIsSkipped) {
    addRail(8, 1.0f);
    system.addCamToQueue(99);
    frames(1);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    // After a rail, a skipped id that was queued behind it hands back to the gameplay camera.
    system.addCamToQueue(8);
    system.addCamToQueue(98);
    frames(4);
    EXPECT_TRUE(system.isRailCameraActive());
    frames(1);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    EXPECT_EQ(system.getActiveCamera(), gameplay);
}

TEST_F(CameraSystemRails, ClearRailsStopsTheRailButKeepsTheQueue) {
    addRail(9, 1.0f);
    system.addCamToQueue(9);
    system.addCamToQueue(9);
    frames(2);
    system.clearRails();
    EXPECT_EQ(system.getCurrentRailId(), 9);  // the second one, still queued
    addRail(9, 1.0f);                          // the next level's rail of that id
    frames(1);
    EXPECT_EQ(system.getRails().currentRailId, 9);
}

TEST_F(CameraSystemRails, ALevelLeftDuringTheClosingScenesLastRailLeavesTheNextLevelsRailsFree) {
    addRail(14, 1.0f);
    system.addCamToQueue(14);
    frames(2);
    ASSERT_EQ(system.getRails().currentRailId, 14);
    ASSERT_TRUE(system.getLetterbox().shown);
    // The closing scene's last rail: the bars slide away and stay so, and the rail is to stop
    // on its last pose.
    system.toggleLetterbox();
    system.setLetterboxLocked(true);
    system.setPauseAfterRail(true);
    // The level goes as the World unloads it.
    system.clearRails();
    system.endLevelSequences();
    EXPECT_FALSE(system.getLetterbox().locked);

    // The next level's first rail runs under the bars and hands back to the gameplay camera.
    addRail(15, 1.0f);
    system.addCamToQueue(15);
    frames(1);
    EXPECT_EQ(system.getRails().currentRailId, 15);
    frames(1);
    EXPECT_TRUE(system.getLetterbox().shown) << "the bars come in with the rail";
    frames(5);
    EXPECT_EQ(system.getCurrentRailId(), -1);
    EXPECT_FALSE(system.isRailPaused());
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    frames(1);
    EXPECT_FALSE(system.getLetterbox().shown) << "and go with it";
}

TEST_F(CameraSystemRails, FromPlayerStartsAtTheGameplayCameraEveryTime) {
    for (int i = 0; i < 4; ++i) system.addRailPosition(10, Vector4(float(i), 5, 0, 0));
    for (int i = 0; i < 4; ++i) system.addRailLookAt(10, Vector4(float(i), 0, -5, 0));
    RailTiming timing;
    timing.duration = 1;
    system.setRailTiming(10, timing, true, false);
    Camera* gameplayView = CameraSystem::getCamera(gameplay);
    for (int replay = 0; replay < 2; ++replay) {
        system.addCamToQueue(10);
        frames(1);
        expectNear(railCamera()->eye, gameplayView->eye);
        expectNear(railCamera()->target, gameplayView->eye + gameplayView->forward);
        frames(6);
        EXPECT_EQ(system.getActiveCamera(), gameplay);
    }
    EXPECT_EQ(system.getRails().railPositions.at(10).size(), 4u);
}

TEST_F(CameraSystemRails, WithoutAnActiveCameraNothingStarts) {
    addRail(11, 1.0f);
    system.setActiveCamera(nullptr);
    system.addCamToQueue(11);
    frames(3);
    EXPECT_EQ(system.getRails().currentRailId, -1);
    EXPECT_EQ(system.getCurrentRailId(), 11);
}

TEST_F(CameraSystemRails, TheDebugCameraTogglesFromAndBackToTheGameplayCamera) {
    Camera* gameplayView = CameraSystem::getCamera(gameplay);
    EXPECT_TRUE(system.toggleDebugCamera(true));
    EXPECT_TRUE(system.isDebugCameraActive());
    expectNear(CameraSystem::getCamera(debug)->eye, gameplayView->eye);
    expectNear(CameraSystem::getCamera(debug)->getForward(), gameplayView->getForward(), 1e-5f);
    EXPECT_FALSE(system.toggleDebugCamera(true));
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    // From the rail camera the toggle only goes back to the gameplay camera.
    system.setActiveCamera(rail);
    EXPECT_FALSE(system.toggleDebugCamera(false));
    EXPECT_EQ(system.getActiveCamera(), gameplay);
}

TEST_F(CameraSystemRails, RailsReadFromALevelFile) {
    TemporaryFolder folder;
    const char* level = "camera_rails_test_level.xml";
    {
        std::FILE* file = std::fopen(level, "w");
        ASSERT_NE(file, nullptr);
        std::fputs(R"(<scene name="test">
  <obj><cam_pos id="12" x="1" y="2" z="3"/></obj>
  <cam_pos id="12" x="2" y="2" z="3"/><cam_pos id="12" x="3" y="2" z="3"/><cam_pos id="12" x="4"/>
  <cam_lookAt id="12" x="0" y="0" z="0"/><cam_lookAt id="12" x="1"/><cam_lookAt id="12" x="2"/>
  <cam_lookAt id="12" x="3" y="bad"/>
  <cam_timing id="12" time="2.5" start_delay="0.5" finish_delay="1" from_player="true" to_player="yes"/>
  <cam_timing id="13" time="1"/>
</scene>)", file);
        std::fclose(file);
    }
    ASSERT_TRUE(system.loadRails(level));
    const CameraRails& rails = system.getRails();
    ASSERT_EQ(rails.railPositions.at(12).size(), 4u);
    expectNear(rails.railPositions.at(12)[0], Vector4(1, 2, 3, 0));
    expectNear(rails.railPositions.at(12)[3], Vector4(4, 0, 0, 0));
    ASSERT_EQ(rails.railLookAts.at(12).size(), 4u);
    expectNear(rails.railLookAts.at(12)[3], Vector4(3, 0, 0, 0));
    EXPECT_EQ(rails.railTimings.at(12).duration, 2.5f);
    EXPECT_EQ(rails.railTimings.at(12).startDelay, 0.5f);
    EXPECT_EQ(rails.railTimings.at(12).finishDelay, 1.0f);
    EXPECT_TRUE(rails.railEnds.at(12).fromPlayer);
    EXPECT_FALSE(rails.railEnds.at(12).toPlayer);  // only the text "true" sets a flag
    EXPECT_EQ(rails.railTimings.at(13).startDelay, 0.0f);
    EXPECT_FALSE(system.loadRails("no_such_level.xml"));
}

}  // namespace
