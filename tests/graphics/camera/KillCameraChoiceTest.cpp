// Choosing a kill camera's sequence and placing its shots, with walls given as planes x = c
// that stop any segment crossing them.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/camera/KillCameraChoice.h"
#include "platform/math/MathExpect.h"

namespace {

// Walls at x = each value: a segment from look to eye that crosses one stops where it meets the
// first of them.
CameraRayCast wallsAt(std::vector<float> walls) {
    return [walls](const Vector3& from, const Vector3& to, Vector3& hit) {
        float best = 2;
        for (float x : walls) {
            if ((from.x - x) * (to.x - x) >= 0 || from.x == to.x) continue;
            const float t = (x - from.x) / (to.x - from.x);
            if (t < best) best = t;
        }
        if (best > 1) return false;
        hit = from + (to - from) * best;
        return true;
    };
}

KillCameraShot shot(Vector4 eye, Vector4 look = Vector4(0, 1, 0, 0)) { return KillCameraShot{eye, look, 30}; }

std::unique_ptr<KillCameraSequence> sequence(std::vector<KillCameraShot> shots) {
    auto made = std::make_unique<KillCameraSequence>();
    made->shots = std::move(shots);
    return made;
}

class KillCameraChoice : public ::testing::Test {
protected:
    void SetUp() override {
        matrixIdentity(&player);
        camera.name = "kill";
        cameras["kill"] = &camera;
    }
    KillCameraSequence* choose(const CameraRayCast& ray) {
        return selectKillCameraSequence(cameras, "kill", player, ray);
    }
    KillCameraSequence* at(int i) { return camera.sequences[i].get(); }

    Matrix player;
    KillCamera camera;
    KillCameraMap cameras;
};

TEST_F(KillCameraChoice, OffsetsAreDotProductsWithThePlayersRows) {
    // Rows in the physics layout: the transpose of a row-vector placement.
    Matrix m(0, 0, 1, 0,   // row 0
             0, 1, 0, 0,   // row 1
             -1, 0, 0, 0,  // row 2
             10, 0, -5, 1);
    expectNear(killCameraPoint(Vector4(1, 2, 3, 0), m), Vector4(10 + 3, 2, -5 - 1, 0));
    const RailPose placed = placeKillCameraShot(shot(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0)), m, wallsAt({}));
    expectNear(placed.eye, Vector4(10, 0, -6, 0));
    expectNear(placed.lookAt, Vector4(10, 1, -5, 0));
}

TEST_F(KillCameraChoice, AnEyeBehindAWallIsPulledToward30PercentOfTheWayBack) {
    const RailPose placed = placeKillCameraShot(shot(Vector4(4, 1, 0, 0), Vector4(0, 1, 0, 0)), player, wallsAt({2}));
    expectNear(placed.lookAt, Vector4(0, 1, 0, 0));
    expectNear(placed.eye, Vector4(1.4f, 1, 0, 0));  // hit at x = 2, then 30 % toward x = 0
}

TEST_F(KillCameraChoice, ClearBeatsBlockedAndTheLeastUsedClearOneWins) {
    camera.sequences.push_back(sequence({shot(Vector4(5, 1, 0, 0))}));    // blocked by the wall
    camera.sequences.push_back(sequence({shot(Vector4(-3, 1, 0, 0))}));   // clear
    camera.sequences.push_back(sequence({shot(Vector4(-1, 2, 0, 0)), shot(Vector4(0, 1, 3, 0))}));  // clear
    const CameraRayCast ray = wallsAt({3});
    // Ties go to the first in file order; each choice counts, so kills cycle through them.
    const std::vector<int> expected{1, 2, 1, 2, 1};
    for (size_t kill = 0; kill < expected.size(); ++kill) EXPECT_EQ(choose(ray), at(expected[kill])) << kill;
    EXPECT_EQ(at(0)->useCount, 0u);
    EXPECT_EQ(at(1)->useCount, 3u);
    EXPECT_EQ(at(2)->useCount, 2u);
    at(1)->useCount = 9;
    EXPECT_EQ(choose(ray), at(2));
}

TEST_F(KillCameraChoice, AmongBlockedSequencesTheSmallestPullWinsButNeverTooCloseToThePlayer) {
    // The wall at x = 1: every eye beyond it is pulled to x = 0.7. A pulled eye 0.7 from the
    // player's origin is too close (0.49 + 0 < 2) unless it stands high enough.
    camera.sequences.push_back(sequence({shot(Vector4(6, 3, 0, 0), Vector4(0, 3, 0, 0))}));  // pull 28.09
    camera.sequences.push_back(sequence({shot(Vector4(2, 3, 0, 0), Vector4(0, 3, 0, 0))}));  // pull 1.69
    camera.sequences.push_back(sequence({shot(Vector4(1.5f, 0, 0, 0), Vector4(0, 0, 0, 0))}));  // pull 0.64, too close
    const CameraRayCast ray = wallsAt({1});
    EXPECT_EQ(choose(ray), at(1));
    EXPECT_EQ(choose(ray), at(1));
    for (const auto& s : camera.sequences) EXPECT_EQ(s->useCount, 0u);  // blocked choices are not counted
    // When every blocked sequence is too close, the first one it is.
    camera.sequences.erase(camera.sequences.begin(), camera.sequences.begin() + 2);
    camera.sequences.push_back(sequence({shot(Vector4(1.2f, 0.5f, 0, 0), Vector4(0, 0.5f, 0, 0))}));
    EXPECT_EQ(choose(ray), at(0));
}

TEST_F(KillCameraChoice, AMissingCameraOrOneWithoutShotsGivesNone) {
    EXPECT_EQ(choose(wallsAt({})), nullptr);  // no sequences
    camera.sequences.push_back(sequence({}));
    EXPECT_EQ(choose(wallsAt({})), nullptr);  // a sequence without shots
    camera.sequences.push_back(sequence({shot(Vector4(1, 1, 1, 0))}));
    EXPECT_EQ(choose(wallsAt({})), at(1));    // the empty one is passed over
    EXPECT_EQ(selectKillCameraSequence(cameras, "kill_missing", player, wallsAt({})), nullptr);
    EXPECT_EQ(selectKillCameraSequence(cameras, "", player, wallsAt({})), nullptr);
}

}  // namespace
