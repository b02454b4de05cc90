/*
 * Checks camera rails, paths of eye and look-at points played over time, with plain data and no
 * window or device. Points and a timing are stored under an id, start() chooses the lists to play
 * and gives the first pose, and repeated update() calls pass through the start delay, the run and
 * the finish delay until they report Finished. The poses are compared with a Catmull-Rom curve
 * computed separately here. Further cases cover joining a rail to the gameplay view, rails that
 * must be refused, and clearing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/camera/CameraRails.h"
#include "platform/math/MathExpect.h"

namespace {

// The expected point on segment i, which runs from p[i + 1] at s = 0 to p[i + 2] at s = 1; the
// outer two points only shape it. i + 3 must be a valid index, so four points allow only i = 0.
Vector4 curve(const CameraRails::Points& p, int i, float s) {
    Vector3 a(p[i].x, p[i].y, p[i].z), b(p[i + 1].x, p[i + 1].y, p[i + 1].z), c(p[i + 2].x, p[i + 2].y, p[i + 2].z),
        d(p[i + 3].x, p[i + 3].y, p[i + 3].z), out;
    vec3CatmullRom(&out, &a, &b, &c, &d, s);
    return Vector4(out, 0);
}

class Rails : public ::testing::Test {
protected:
    // Points are added in list order, which is the order the curve follows. Without the timing set
    // at the end a rail does not start, as id 14 shows below.
    void addRail(int id, const CameraRails::Points& eyes, const CameraRails::Points& looks, float duration,
                 float startDelay = 0, float finishDelay = 0, bool fromPlayer = false, bool toPlayer = false) {
        for (const Vector4& p : eyes) rails.addRailPosition(id, p);
        for (const Vector4& p : looks) rails.addRailLookAt(id, p);
        RailTiming timing;
        timing.duration = duration;
        timing.startDelay = startDelay;
        timing.finishDelay = finishDelay;
        rails.setRailTiming(id, timing, fromPlayer, toPlayer);
    }

    CameraRails rails;
    RailPose pose;
    // Four points are the fewest that play: a single segment from point 1 to point 2.
    const CameraRails::Points eyes{Vector4(0, 0, 0, 0), Vector4(1, 2, 0, 0), Vector4(3, 2, 1, 0), Vector4(4, 0, 3, 0)};
    const CameraRails::Points looks{Vector4(0, 5, 0, 0), Vector4(0, 5, 1, 0), Vector4(2, 5, 1, 0), Vector4(2, 6, 4, 0)};
};

TEST_F(Rails, FourPointsOverTwoSecondsRunFromPointOneTowardPointTwo) {
    addRail(1, eyes, looks, 2);
    ASSERT_TRUE(rails.start(1, nullptr, pose));
    expectNear(pose.eye, eyes[1]);
    expectNear(pose.lookAt, looks[1]);
    // The first frame ends the (empty) start delay; the run begins at that frame's dt.
    EXPECT_EQ(rails.update(0.5f, pose), CameraRails::Step::Waiting);
    // One segment over 2 seconds is a rate of 0.5, so s is half the rail time. The waiting frame
    // already counted 0.5 s, so the first sample is at 1.0. At 2.0 s would reach 1 and ask for a
    // segment that does not exist, so it is held at 0.9999.
    const struct {
        float railTime, s;
    } samples[] = {{1.0f, 0.5f}, {1.5f, 0.75f}, {2.0f, 0.9999f}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.railTime);
        ASSERT_EQ(rails.update(0.5f, pose), CameraRails::Step::Moved);
        EXPECT_FLOAT_EQ(rails.railTime, sample.railTime);
        expectNear(pose.eye, curve(eyes, 0, sample.s), 1e-5f);
        expectNear(pose.lookAt, curve(looks, 0, sample.s), 1e-5f);
    }
    // At 2 s the last-segment rule stands just short of point 2.
    const Vector4 shortOfTwo = pose.eye - eyes[2];
    EXPECT_GT(vec4Length(&shortOfTwo), 0.0f);
    EXPECT_LT(vec4Length(&shortOfTwo), 1e-3f);
    EXPECT_EQ(rails.update(0.5f, pose), CameraRails::Step::Finished);
    // Finishing puts the idle values back: no rail, time 0 and delay -1.
    EXPECT_EQ(rails.currentRailId, -1);
    EXPECT_EQ(rails.railTime, 0.0f);
    EXPECT_EQ(rails.currentDelay, -1.0f);
}

TEST_F(Rails, StartDelayHoldsFinishDelayHolds) {
    addRail(2, eyes, looks, 5, 1, 3);
    ASSERT_TRUE(rails.start(2, nullptr, pose));
    float time = 0, firstMove = -1, lastMove = -1, finished = -1;
    // The frame limit makes a rail that does not end fail the checks below instead of hanging the
    // test.
    for (int frame = 1; frame <= 100 && finished < 0; ++frame) {
        time = frame * 0.25f;
        switch (rails.update(0.25f, pose)) {
            case CameraRails::Step::Moved:
                if (firstMove < 0) firstMove = time;
                lastMove = time;
                break;
            case CameraRails::Step::Finished: finished = time; break;
            case CameraRails::Step::Waiting: break;
        }
    }
    // One second at point 1 (and the frame that starts the run), five seconds moving, three
    // seconds holding the last pose.
    EXPECT_FLOAT_EQ(firstMove, 1.25f);
    // Frame 4 ends the delay with rail time 0.25, so rail time 5 falls on frame 23, at 5.75 s.
    // Twelve more frames of holding give 8.75 s.
    EXPECT_FLOAT_EQ(lastMove, 5.75f);
    EXPECT_FLOAT_EQ(finished, 8.75f);
}

TEST_F(Rails, ListsOfDifferentLengthsSpreadOverTheSameDuration) {
    const CameraRails::Points sixLooks{Vector4(0, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(2, 1, 0, 0),
                                       Vector4(3, 1, 1, 0), Vector4(4, 0, 1, 0), Vector4(5, 0, 0, 0)};
    addRail(3, eyes, sixLooks, 3);
    ASSERT_TRUE(rails.start(3, nullptr, pose));
    // The rate is the number of points less three, over the duration: 1 / 3 for four points and 3
    // / 3 for six. At rail time 1.5 the eye is halfway along segment 0 while the look-at is
    // halfway along segment 1.
    EXPECT_FLOAT_EQ(rails.positionRate, 1 / 3.0f);
    EXPECT_FLOAT_EQ(rails.lookAtRate, 1.0f);
    rails.update(0.75f, pose);
    ASSERT_EQ(rails.update(0.75f, pose), CameraRails::Step::Moved);  // railTime 1.5
    expectNear(pose.eye, curve(eyes, 0, 0.5f), 1e-5f);
    expectNear(pose.lookAt, curve(sixLooks, 1, 0.5f), 1e-5f);
}

TEST_F(Rails, FromPlayerPlaysACopyJoinedToTheGameplayView) {
    addRail(4, eyes, looks, 2, 0, 0, true, false);
    const GameplayView view{Vector4(10, 1, 10, 0), Vector4(0, 0, -1, 0)};
    const Vector4 E = view.eye, EF = view.eye + view.forward;
    for (int replay = 0; replay < 3; ++replay) {
        SCOPED_TRACE(replay);
        ASSERT_TRUE(rails.start(4, &view, pose));
        const CameraRails::Points& played = rails.playedPositions();
        const CameraRails::Points& playedLooks = rails.playedLookAts();
        // The first stored point gives way to the lead-in 2E - P1 and the gameplay eye E.
        ASSERT_EQ(played.size(), 5u);
        // The lead-in mirrors P1 through E, here (19, 0, 20), so the curve leaves E heading
        // straight for P1.
        expectNear(played[0], E * 2 - eyes[1]);
        expectNear(played[1], E);
        expectNear(played[2], eyes[1]);
        expectNear(played[4], eyes[3]);
        ASSERT_EQ(playedLooks.size(), 5u);
        expectNear(playedLooks[0], EF * 2 - looks[1]);
        expectNear(playedLooks[1], EF);
        expectNear(pose.eye, E);
        // Five points make two segments, played over 2 seconds.
        EXPECT_FLOAT_EQ(rails.positionRate, 1.0f);
        // The stored lists stay as the level gave them, so every replay starts the same way.
        ASSERT_EQ(rails.railPositions[4].size(), 4u);
        expectNear(rails.railPositions[4][0], eyes[0]);
        expectNear(rails.railLookAts[4][0], looks[0]);
        // Plays to the end so that the next start is a true replay. Had the join changed the
        // stored lists, their size and first points would differ by then.
        while (rails.update(0.5f, pose) != CameraRails::Step::Finished) {}
    }
}

TEST_F(Rails, ToPlayerEndsAtTheGameplayView) {
    addRail(5, eyes, looks, 2, 0, 0, false, true);
    const GameplayView view{Vector4(-3, 2, 0, 0), Vector4(1, 0, 0, 0)};
    ASSERT_TRUE(rails.start(5, &view, pose));
    const CameraRails::Points& played = rails.playedPositions();
    ASSERT_EQ(played.size(), 5u);
    expectNear(played[2], eyes[2]);
    expectNear(played[3], view.eye);
    // The mirror image of the lead-in: the last stored point gives way to the gameplay eye and a
    // point beyond it, (-9, 2, -1). That point only shapes the arrival, as the last segment ends
    // at the eye.
    expectNear(played[4], view.eye * 2 - eyes[2]);
    expectNear(rails.playedLookAts()[3], view.eye + view.forward);
    expectNear(rails.railPositions[5][3], eyes[3]);
}

TEST_F(Rails, RailsThatCannotPlayAreRefused) {
    const CameraRails::Points three(eyes.begin(), eyes.begin() + 3);
    const CameraRails::Points one(eyes.begin(), eyes.begin() + 1);
    const GameplayView view{Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)};
    addRail(10, three, looks, 2);                     // three eye points
    addRail(11, eyes, three, 2);                      // three look-at points
    // The join drops one point and adds two, so three become four. With a single point nothing is
    // left to mirror through the eye.
    addRail(12, three, three, 2, 0, 0, true, false);  // three, but from_player makes four
    addRail(13, one, one, 2, 0, 0, true, false);      // one: no lead-in can be made
    rails.addRailPosition(14, eyes[0]);               // points without a timing
    const struct {
        int id;
        bool plays;
    } cases[] = {{10, false}, {11, false}, {12, true}, {13, false}, {14, false}, {99, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(rails.start(c.id, &view, pose), c.plays) << c.id;
        EXPECT_EQ(rails.currentRailId, c.plays ? c.id : -1) << c.id;
        // Rail 12 does start, so the id is reset by hand; otherwise the refused rails after it
        // would still show 12.
        rails.currentRailId = -1;
    }
}

TEST_F(Rails, ASecondTimingReplacesTheFirstButKeepsItsEnds) {
    addRail(6, eyes, looks, 2, 0, 0, true, false);
    RailTiming later;
    later.duration = 8;
    // Asks for the opposite ends, so the checks below can tell keeping the first ones from taking
    // the new ones.
    rails.setRailTiming(6, later, false, true);
    EXPECT_EQ(rails.railTimings[6].duration, 8.0f);
    EXPECT_TRUE(rails.railEnds[6].fromPlayer);
    EXPECT_FALSE(rails.railEnds[6].toPlayer);
}

TEST_F(Rails, ClearForgetsTheRailsAndStopsTheRunningOne) {
    addRail(7, eyes, looks, 2);
    ASSERT_TRUE(rails.start(7, nullptr, pose));
    // Takes the rail past its start delay, so that clear() has a running rail to stop.
    rails.update(0.5f, pose);
    rails.clear();
    EXPECT_EQ(rails.currentRailId, -1);
    EXPECT_EQ(rails.railTime, 0.0f);
    EXPECT_EQ(rails.currentDelay, -1.0f);
    EXPECT_FALSE(rails.hasRail(7));
    EXPECT_TRUE(rails.railPositions.empty() && rails.railLookAts.empty() && rails.railEnds.empty());
}

TEST(RailCurve, ARateWithoutMeaningStandsOnTheLastSegment) {
    const CameraRails::Points points{Vector4(0, 0, 0, 0), Vector4(1, 0, 0, 0), Vector4(2, 0, 0, 0),
                                     Vector4(3, 0, 0, 0), Vector4(4, 0, 0, 0)};
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Infinity, NaN and 1e30 cannot be converted to an integer segment index, which C++ leaves
    // undefined, so such rates must be caught first. The last segment runs from x = 2 to x = 3,
    // and s = 0.9999 gives 2.9999.
    for (float rate : {inf, -inf, nan, 1e30f}) {
        const Vector4 p = railCurvePoint(points, rate, 1);
        EXPECT_NEAR(p.x, 2.9999f, 1e-3f) << rate;
    }
    // Evenly spaced points on a line: the curve moves along it at an even pace.
    EXPECT_NEAR(railCurvePoint(points, 1, 0.25f).x, 1.25f, 1e-5f);
    // Rate times time is 1.5: segment 1, which starts at x = 2, and halfway along it.
    EXPECT_NEAR(railCurvePoint(points, 1, 1.5f).x, 2.5f, 1e-5f);
}

}  // namespace
