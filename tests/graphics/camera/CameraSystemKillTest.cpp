// Kill and death cameras through the camera system, with the sample "data/kill_cameras.xml" and
// a player standing at the origin facing +z.
#include <gtest/gtest.h>

#include "graphics/camera/CameraSystemFixture.h"
#include "graphics/camera/KillCameraChoice.h"
#include "platform/math/MathExpect.h"

namespace {

class KillCameras : public CameraSystemFixture {
protected:
    void SetUp() override {
        CameraSystemFixture::SetUp();
        system.setKillNameSource([this] { return killName; });
    }
    // Where a shot of the named camera puts the eye around the player at the origin.
    Vector4 shotEye(const char* camera, int sequence, int shot) {
        const KillCamera& k = *system.getKillCameras().at(camera);
        Matrix identity;
        matrixIdentity(&identity);
        return killCameraPoint(k.sequences[sequence]->shots[shot].eyeOffset, identity);
    }
    std::string killName = "kill";
};

TEST_F(KillCameras, AKillShowsAShotOnTheRailCameraAndItsEndGoesBack) {
    EXPECT_EQ(system.getCurrentKillShotFrame(), -1);  // no kill yet
    EXPECT_EQ(system.toggleKillCamera(), rail);
    EXPECT_TRUE(system.isRailCameraActive());
    expectNear(railCamera()->eye, shotEye("kill", 0, 0));
    expectNear(railCamera()->target, Vector4(0, 1.1f, 0.5f, 0));
    EXPECT_EQ(railCamera()->nearZ, 0.8f);
    EXPECT_EQ(system.getCurrentKillShotFrame(), 24);
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
    EXPECT_EQ(railCamera()->nearZ, 0.8f);  // kept afterwards, for rails too
}

TEST_F(KillCameras, ShotsCycleAndASequenceGoesOnWhereItStood) {
    system.toggleKillCamera();  // sequence 0 of three clear ones
    for (int advance = 1; advance <= 3; ++advance) {
        system.nextKillCameraShot();
        expectNear(railCamera()->eye, shotEye("kill", 0, advance % 3));
    }
    system.nextKillCameraShot();
    EXPECT_EQ(system.getCurrentKillShotFrame(), 52);
    system.toggleKillCamera();
    // The least used clear sequence wins: then 1, then 2, then 0 again from its shot 1.
    for (int expected : {1, 2}) {
        system.toggleKillCamera();
        expectNear(railCamera()->eye, shotEye("kill", expected, 0));
        system.toggleKillCamera();
    }
    system.toggleKillCamera();
    expectNear(railCamera()->eye, shotEye("kill", 0, 1));
    EXPECT_EQ(system.getCurrentKillSequence(), system.getKillCameras().at("kill")->sequences[0].get());
}

TEST_F(KillCameras, AWallBetweenAShotAndThePlayerTurnsTheChoiceToAClearSequence) {
    killName = "kill2";  // sequence 0 looks from +x, sequence 1 from -x
    PhysicsSystem::getInstance().createBox(btTransform(btQuaternion::getIdentity(), btVector3(1, 1, 0)),
                                           btVector3(0, 0, 0), btVector3(0.05f, 5, 5), 0);
    for (int kill = 0; kill < 3; ++kill) {
        system.toggleKillCamera();
        expectNear(railCamera()->eye, shotEye("kill2", 1, 0));
        system.toggleKillCamera();
    }
}

TEST_F(KillCameras, NoSequenceYetMeansNoShotToAdvance) {
    system.nextKillCameraShot();
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    EXPECT_EQ(system.getCurrentKillShotFrame(), -1);
}

TEST_F(KillCameras, AnUnknownKillNameLeavesTheGameplayCameraForTheWholeKill) {
    killName = "kill_missing";
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
    system.nextKillCameraShot();
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
    // The next kill with a known name shows its camera, and ends on the gameplay camera.
    killName = "kill3";
    EXPECT_EQ(system.toggleKillCamera(), rail);
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
    // A later kill whose camera is unknown does not move on the earlier kill's sequence.
    killName = "kill_missing";
    system.toggleKillCamera();
    system.nextKillCameraShot();
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    system.toggleKillCamera();
    system.setKillNameSource({});
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
}

TEST_F(KillCameras, AKillDuringARailLeavesTheRailAndEndsOnTheGameplayCamera) {
    addRail(1, 1.0f);
    system.addCamToQueue(1);
    frames(2);
    const Vector4 onRail = railCamera()->eye;
    EXPECT_EQ(system.toggleKillCamera(), rail);  // the rail keeps the screen
    expectNear(railCamera()->eye, onRail);
    system.nextKillCameraShot();
    expectNear(railCamera()->eye, onRail);
    frames(3);  // the rail ends while the kill goes on
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    EXPECT_EQ(system.toggleKillCamera(), gameplay);  // the kill's end shows no kill camera
    EXPECT_EQ(system.getActiveCamera(), gameplay);
}

TEST_F(KillCameras, ARailThatStartsDuringAKillTakesOverAndHandsBack) {
    EXPECT_EQ(system.toggleKillCamera(), rail);
    addRail(2, 1.0f);
    system.addCamToQueue(2);
    frames(1);
    expectNear(railCamera()->eye, Vector4(1, 5, 2, 0));
    EXPECT_EQ(system.toggleKillCamera(), rail);  // the kill ends under the running rail
    frames(4);
    EXPECT_EQ(system.getActiveCamera(), gameplay);
}

TEST_F(KillCameras, TheDeathCameraShowsUntilTheRespawn) {
    killName = "death2";
    system.toggleDeathCamera();
    EXPECT_TRUE(system.isRailCameraActive());
    const KillCamera& death = *system.getDeathCameras().at("death2");
    Matrix identity;
    matrixIdentity(&identity);
    expectNear(railCamera()->eye, killCameraPoint(death.sequences[0]->shots[0].eyeOffset, identity));
    system.setActiveCamera(gameplay);  // the respawn
    killName = "kill";
    EXPECT_EQ(system.toggleKillCamera(), rail);
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
    // A death camera name among the kill cameras is no death camera.
    killName = "kill";
    system.toggleDeathCamera();
    EXPECT_EQ(system.getActiveCamera(), gameplay);
}

TEST_F(KillCameras, AToggleFromTheDebugCameraGoesBackToTheGameplayCamera) {
    ASSERT_TRUE(system.toggleDebugCamera(false));
    EXPECT_EQ(system.toggleKillCamera(), gameplay);
}

}  // namespace
