// The mixer's additions to the animation library: fading actions out early, removal with a fade,
// asking whether an action plays, the loop-closing keyframe of cycles, synchronised cycles, and
// the weighted blend of actions over cycles.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cmath>

#include "graphics/character/AnimationMixer.h"
#include "graphics/character/CharacterTestData.h"
#include "graphics/character/CoreAnimationLoop.h"
#include "graphics/character/CoreAnimationTracks.h"
#include "graphics/character/SkeletonBlend.h"

namespace {

// The root bone's angle about z from an animation key.
float angleOf(const CalQuaternion& q) { return -2.0f * std::atan2(q.z, q.w); }

// Sets up a two-bone model whose mixer is an AnimationMixer, with three small animations that turn
// the root about z by known angles. A test drives the mixer by hand and can work out the expected
// root angle from the keys and the elapsed time.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // The skeleton has to be in the core model before the CalModel is made, because the model
        // builds its own bones from it.
        core.setCoreSkeleton(makeSkeleton(chainOfBones(2)).get());
        // 0: a 2 s action that turns the root from 0 to 1 rad.
        twoSeconds = core.addCoreAnimation(
            makeAnimation(2.0f, {{0, {{0, {0, 0, 0}, rotationAboutZ(0)}, {2, {0, 0, 0}, rotationAboutZ(1)}}}}, "two").get());
        // 1: a 1 s cycle whose keys stop at 0.9 s.
        shortLoop = core.addCoreAnimation(makeAnimation(1.0f,
                                                        {{0, {{0, {0, 0, 0}, rotationAboutZ(0.2f)},
                                                              {0.9f, {0, 0, 0}, rotationAboutZ(0.8f)}}},
                                                         {1, {{0, {0, 1, 0}, rotationAboutZ(0.1f)},
                                                              {0.9f, {0, 1, 0}, rotationAboutZ(0.3f)}}}},
                                                        "loop")
                                              .get());
        // 2: a 3 s cycle that holds the root at 0.5 rad.
        longCycle = core.addCoreAnimation(
            makeAnimation(3.0f, {{0, {{0, {0, 0, 0}, rotationAboutZ(0.5f)}, {3, {0, 0, 0}, rotationAboutZ(0.5f)}}}}, "long")
                .get());
        model = new CalModel(&core);
        mixer = new AnimationMixer(model);
        // The model's own mixer is not freed when ours replaces it.
        CalAbstractMixer* defaultMixer = model->getAbstractMixer();
        model->setAbstractMixer(mixer);
        // The old mixer is deleted only after the new one is in place, so the model never points
        // at a freed mixer. From then on the model owns the new one, and TearDown does not delete
        // it separately.
        delete defaultMixer;
    }
    void TearDown() override {
        // The model goes first, and the mixer with it, so nothing is still playing an animation
        // when its tracks are released below.
        delete model;
        for (int id = 0; id < core.getCoreAnimationCount(); ++id) releaseCoreAnimationTracks(core.getCoreAnimation(id));
    }

    // New actions are put at the front of the list, so the front is the one started last. The list
    // must not be empty, and the pointer is good only until the action ends or is removed.
    AnimationAction* newest() { return mixer->getAnimationActionList().front(); }
    // Reads the bone as it was last posed. updateSkeleton has to run after updateAnimation, or
    // this still gives the earlier angle.
    float rootAngle() { return angleOf(model->getSkeleton()->getBone(0)->getRotation()); }

    CalCoreModel core{"test"};
    CalModel* model = nullptr;
    AnimationMixer* mixer = nullptr;
    // The ids are handed out by the core model in SetUp. Until then they are -1, which the mixer
    // rejects as no animation.
    int twoSeconds = -1, shortLoop = -1, longCycle = -1;
};

}  // namespace

// Starts a fade half a second into the action and follows the weight down to its end. Each case
// finishes with an empty list, so the next one starts fresh and newest() refers to its own action.
TEST_F(Mixer, FadeOutTakesTheWeightLinearlyToNothingAndIsCutAtTheEndTime) {
    struct Case {
        float fade;
        float checkTime, weightThen;
        float endsAt;
    };
    // At 0.5 s with weight 0.8: over 0.5 s the weight is 0.4 at 0.75 s and the action ends at 1.0 s;
    // over 3 s the fade is cut to what is left of the 2 s animation and it ends at 2.0 s.
    for (Case c : {Case{0.5f, 0.75f, 0.4f, 1.0f}, Case{3.0f, 1.25f, 0.8f * 0.75f / 1.5f, 2.0f}}) {
        // The weight is 0.8 rather than 1 to show that the fade starts from the weight the action
        // has, not from full weight. The second case at 1.25 s has 0.75 s left of a 1.5 s fade,
        // which gives 0.8 * 0.75 / 1.5 = 0.4.
        mixer->executeAction(twoSeconds, 0.0f, 0.0f, 0.8f, false);
        mixer->updateAnimation(0.5f);
        ASSERT_FLOAT_EQ(newest()->getWeight(), 0.8f);
        newest()->fadeOut(c.fade);
        EXPECT_FLOAT_EQ(newest()->getEndTime(), c.endsAt);
        mixer->updateAnimation(c.checkTime - 0.5f);
        EXPECT_NEAR(newest()->getWeight(), c.weightThen, 1e-5f) << "fade " << c.fade;
        // Stops 0.01 s short of the end, and the next step of 0.02 s crosses it. The two checks
        // together pin the end time from both sides.
        mixer->updateAnimation(c.endsAt - c.checkTime - 0.01f);
        EXPECT_EQ(mixer->getAnimationActionList().size(), 1u) << "still fading just before its end";
        mixer->updateAnimation(0.02f);
        EXPECT_TRUE(mixer->getAnimationActionList().empty()) << "ended at " << c.endsAt;
    }
}

// A locked action does not end by itself, however long the mixer runs. A fade out is what lets it
// go, and since no time is left of the animation, the fade is cut to nothing.
TEST_F(Mixer, AnActionHeldOnItsLastFrameEndsAtTheNextUpdateWhenFadedOut) {
    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 1.0f, true);
    mixer->updateAnimation(2.5f);
    ASSERT_EQ(newest()->getState(), CalAnimation::STATE_STOPPED);
    // The time is held at the duration: after 2.5 s of updates it reads 2.0, not 2.5.
    EXPECT_FLOAT_EQ(newest()->getTime(), 2.0f);
    mixer->updateAnimation(5.0f);
    ASSERT_EQ(mixer->getAnimationActionList().size(), 1u) << "a locked action stays";
    newest()->fadeOut(1.0f);
    // A step of zero is enough. The action is at its end already, and the update only has to take
    // it off the list.
    mixer->updateAnimation(0.0f);
    EXPECT_TRUE(mixer->getAnimationActionList().empty());
}

// The list runs from newest to oldest, so the first removal takes the second copy of the 2 s
// action and leaves the older one at the back. With a fade, each copy still playing goes to
// STATE_OUT and stays in the list until its fade is over.
TEST_F(Mixer, RemovalWithoutFadeTakesOnlyTheNewestAndWithAFadeFadesThemAll) {
    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 1.0f, false);
    AnimationAction* older = newest();
    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 1.0f, false);
    mixer->executeAction(longCycle, 0.0f, 0.0f, 1.0f, false);
    // Without a fade the action leaves the list at once, with no update in between, and the answer
    // is true.
    EXPECT_TRUE(mixer->removeActionWithFade(twoSeconds, 0.0f));
    ASSERT_EQ(mixer->getAnimationActionList().size(), 2u);
    EXPECT_EQ(mixer->getAnimationActionList().back(), older) << "the older one stays";
    EXPECT_EQ(mixer->getAnimationActionList().front()->getCoreAnimation(), core.getCoreAnimation(longCycle));

    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 1.0f, false);
    EXPECT_FALSE(mixer->removeActionWithFade(twoSeconds, 0.5f)) << "fading answers false";
    int fading = 0;
    for (AnimationAction* action : mixer->getAnimationActionList())
        if (action->getCoreAnimation() == core.getCoreAnimation(twoSeconds)) {
            EXPECT_EQ(action->getState(), CalAnimation::STATE_OUT);
            ++fading;
        }
    // The older copy kept from before and the one just started are both fading.
    EXPECT_EQ(fading, 2);
    EXPECT_EQ(mixer->getAnimationActionList().front()->getState(), CalAnimation::STATE_OUT);
    // False is also the answer when there was nothing to remove, so a caller cannot tell that case
    // from a fade that has just begun.
    EXPECT_FALSE(mixer->removeActionWithFade(42, 0.0f)) << "no such animation";
    EXPECT_FALSE(mixer->removeActionWithFade(shortLoop, 0.0f)) << "none of it plays";
}

// Checks the plain questions about what plays and how long it is, and how ids outside the core
// model are turned down: with false and no change to anything, not with a crash.
TEST_F(Mixer, ActionQueriesAndDurations) {
    EXPECT_FALSE(mixer->actionOn(twoSeconds));
    mixer->executeAction(twoSeconds, 0.1f, 0.1f, 1.0f, false);
    EXPECT_TRUE(mixer->actionOn(twoSeconds));
    EXPECT_FALSE(mixer->actionOn(longCycle));
    mixer->removeActionWithFade(twoSeconds, 0.0f);
    EXPECT_FALSE(mixer->actionOn(twoSeconds)) << "just removed";
    EXPECT_FALSE(mixer->actionOn(-1));

    float duration = 7.0f;
    EXPECT_FALSE(mixer->getCoreAnimationDuration(-1, duration));
    // On failure the output argument keeps its old value. A caller that ignores the answer must
    // have set it beforehand.
    EXPECT_EQ(duration, 7.0f) << "left untouched";
    EXPECT_TRUE(mixer->getCoreAnimationDuration(longCycle, duration));
    EXPECT_EQ(duration, 3.0f);
    EXPECT_FALSE(mixer->executeAction(-1, 0, 0, 1, false));
    EXPECT_FALSE(mixer->blendCycle(99, 1, 0));
}

// An action that is not locked goes through its fade in, full weight and fade out within its own 2
// s. With half a second for each fade, the fade out begins at 1.5 s.
TEST_F(Mixer, AnActionRunsOutOfItsOwnAccordAfterFadingInAndOut) {
    mixer->executeAction(twoSeconds, 0.5f, 0.5f, 1.0f, false);
    mixer->updateAnimation(0.25f);
    EXPECT_FLOAT_EQ(newest()->getWeight(), 0.5f) << "half way in";
    // This one step goes from the middle of the fade in to the middle of the fade out. At 1.75 s,
    // 0.25 s is left of 0.5 s, so the weight is again 0.5.
    mixer->updateAnimation(1.5f);
    EXPECT_EQ(newest()->getState(), CalAnimation::STATE_OUT);
    EXPECT_NEAR(newest()->getWeight(), 0.5f, 1e-5f) << "half way out at 1.75 s";
    mixer->updateAnimation(0.25f);
    EXPECT_TRUE(mixer->getAnimationActionList().empty());
}

// In manual mode the mixer leaves the action's time alone and execute answers false. Whether the
// action counts as on is then decided by setManualOn alone.
TEST_F(Mixer, HandSequencedActionsAreHeldBackAndRefuseToStart) {
    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 1.0f, false);
    AnimationAction* action = newest();
    // The mode is changed after the action has been put in the list, so the mixer meets it in the
    // update below and has to pass over it.
    action->setSequencingMode(AnimationAction::SequencingManual);
    EXPECT_FALSE(action->on());
    EXPECT_FALSE(action->execute(0, 0, 1, false));
    mixer->updateAnimation(1.0f);
    EXPECT_EQ(action->getTime(), 0.0f) << "not advanced by the mixer";
    action->setManualOn(true);
    EXPECT_TRUE(action->on());
}

// blendCycle adds a closing keyframe at the animation's duration to each track, a copy of the
// first one, so that the pose returns smoothly to the start. The keyframes are in the shared core
// animation, so adding them again on a later blend would make the tracks grow.
TEST_F(Mixer, BlendingInACycleClosesItsLoopOnce) {
    CalCoreAnimation* loop = core.getCoreAnimation(shortLoop);
    ASSERT_TRUE(mixer->blendCycle(shortLoop, 1.0f, 0.0f));
    for (CalCoreTrack* track : loop->getListCoreTrack()) {
        ASSERT_EQ(track->getCoreKeyframeCount(), 3);
        CalCoreKeyframe* first = track->getCoreKeyframe(0);
        CalCoreKeyframe* closing = track->getCoreKeyframe(2);
        EXPECT_FLOAT_EQ(closing->getTime(), 1.0f);
        EXPECT_EQ(closing->getRotation(), first->getRotation());
        EXPECT_EQ(closing->getTranslation(), first->getTranslation());
    }
    // The cycle is cleared and its removal carried out by an update before it is blended in a
    // second time. That second blend is the one that must find the loop closed already.
    mixer->clearCycle(shortLoop, 0.0f);
    mixer->updateAnimation(0.1f);
    ASSERT_TRUE(mixer->getAnimationCycle().empty());
    mixer->blendCycle(shortLoop, 1.0f, 0.0f);
    for (CalCoreTrack* track : loop->getListCoreTrack()) EXPECT_EQ(track->getCoreKeyframeCount(), 3) << "added once";
    // The answer tells whether a keyframe was added, and this loop already has one at its end.
    EXPECT_FALSE(closeAnimationLoop(loop));

    // Just before the end the pose has come back most of the way to the first keyframe.
    mixer->updateAnimation(0.0f);
    // The closing stretch runs from 0.8 rad at 0.9 s to 0.2 rad at 1.0 s. At 0.95 s it is half
    // done, so the root is at 0.5. Without the closing keyframe it would stay at 0.8.
    mixer->updateAnimation(0.95f);
    mixer->updateSkeleton();
    EXPECT_NEAR(rootAngle(), 0.5f, 1e-3f) << "half way from 0.8 back to 0.2";
}

// Cycles that play together share one time and one duration, the mean of their own durations by
// weight. Each is sampled at the same fraction of its length, so a short and a long walk, say,
// stay in step.
TEST_F(Mixer, SynchronisedCyclesShareOnePhase) {
    mixer->blendCycle(shortLoop, 1.0f, 0.0f);
    mixer->blendCycle(longCycle, 1.0f, 0.0f);
    mixer->updateAnimation(0.0f);
    // (1 * 1 + 1 * 3) / 2 = 2. The update with a step of zero just before makes the mixer take in
    // the new weights without moving the time on.
    EXPECT_FLOAT_EQ(mixer->getAnimationDuration(), 2.0f) << "weighted mean of 1 s and 3 s";
    mixer->updateAnimation(0.5f);
    EXPECT_FLOAT_EQ(mixer->getAnimationTime(), 0.5f);
    // 0.5 + 2.0 = 2.5, which is past the shared duration of 2, so the time wraps to 0.5.
    mixer->updateAnimation(2.0f);
    EXPECT_FLOAT_EQ(mixer->getAnimationTime(), 0.5f) << "wraps at the shared duration";

    // Alone, the short loop is sampled at the shared time scaled to its own duration.
    mixer->clearCycle(longCycle, 0.0f);
    mixer->updateAnimation(0.0f);
    ASSERT_FLOAT_EQ(mixer->getAnimationDuration(), 1.0f);
    mixer->updateSkeleton();
    // With the short loop alone the duration is 1 s and the time 0.5 s. That is 0.5 / 0.9 of the
    // way from the key at 0 to the key at 0.9, about 0.533 rad.
    float expected = 0.2f + (0.8f - 0.2f) * (0.5f / 0.9f);
    EXPECT_NEAR(rootAngle(), expected, 1e-3f);
}

// Actions are weighed before cycles, and cycles get only the weight the actions leave. The long
// cycle holds 0.5 rad all the time, so any share it has shows in the angle.
TEST_F(Mixer, AFullWeightActionCoversTheCyclesAndAHalfOneSharesWithThem) {
    mixer->blendCycle(longCycle, 1.0f, 0.0f);
    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 1.0f, false);
    mixer->updateAnimation(0.0f);
    mixer->updateAnimation(1.5f);
    mixer->updateSkeleton();
    // The action turns 1 rad in 2 s, so at 1.5 s it is at 0.75. Any part of the cycle would pull
    // this towards 0.5.
    EXPECT_NEAR(rootAngle(), 0.75f, 1e-4f) << "the action alone at 1.5 s";
    // The first copy has to go before the next is started, or its full weight would still cover
    // everything below it.
    mixer->removeActionWithFade(twoSeconds, 0.0f);

    mixer->executeAction(twoSeconds, 0.0f, 0.0f, 0.5f, false);
    mixer->updateAnimation(0.0f);
    mixer->updateAnimation(2.0f * 0.6f);
    mixer->updateSkeleton();
    // At 1.2 s the action is at 0.6 rad, and half of that plus half of the cycle's 0.5 gives 0.55.
    EXPECT_NEAR(rootAngle(), 0.5f * 0.6f + 0.5f * 0.5f, 2e-3f) << "half the action at 0.6 rad, half the cycle";
}

// Drives the blend directly in the order it needs: clearState, the offers, lockState, then
// applyTo. Each offer gives a bone a translation with a weight, and the result depends on the
// order of the offers, since an earlier one may use up the share of those that follow.
TEST(SkeletonBlend, ScaleRampAndReplaceWeighTheOffers) {
    CalCoreModel core("blend");
    core.setCoreSkeleton(makeSkeleton(chainOfBones(2)).get());
    CalModel model(&core);
    CalSkeleton& skeleton = *model.getSkeleton();
    SkeletonBlend blend;

    blend.clearState(skeleton);
    blend.blendState(0, 1.0f, CalVector(2, 0, 0), CalQuaternion(), 1.0f, false, 1.0f, true);
    blend.blendState(0, 1.0f, CalVector(4, 0, 0), CalQuaternion(), 1.0f, false, 1.0f, true);
    blend.lockState();
    blend.applyTo(skeleton);
    // Two offers of weight 1 at x = 2 and x = 4 give (2 + 4) / 2 = 3.
    EXPECT_FLOAT_EQ(skeleton.getBone(0)->getTranslation().x, 3.0f) << "equal weights average";

    blend.clearState(skeleton);
    // A replacing offer at full ramp leaves nothing for later offers.
    blend.blendState(0, 1.0f, CalVector(2, 0, 0), CalQuaternion(), 1.0f, true, 1.0f, true);
    blend.blendState(0, 1.0f, CalVector(4, 0, 0), CalQuaternion(), 1.0f, false, 1.0f, true);
    blend.lockState();
    blend.applyTo(skeleton);
    // The second offer alone would pull x towards 4. The result stays at 2 because the first one
    // left it no share.
    EXPECT_FLOAT_EQ(skeleton.getBone(0)->getTranslation().x, 2.0f);

    blend.clearState(skeleton);
    // A first offer at scale 0 gives way entirely to the next one.
    blend.blendState(0, 1.0f, CalVector(2, 0, 0), CalQuaternion(), 0.0f, false, 1.0f, true);
    blend.blendState(0, 1.0f, CalVector(4, 0, 0), CalQuaternion(), 1.0f, false, 1.0f, true);
    blend.lockState();
    blend.applyTo(skeleton);
    EXPECT_FLOAT_EQ(skeleton.getBone(0)->getTranslation().x, 4.0f);

    blend.clearState(skeleton);
    // A relative offer adds to the bone's own translation; an untouched bone keeps its core pose.
    blend.blendState(1, 1.0f, CalVector(0, 0, 1), CalQuaternion(), 1.0f, false, 1.0f, false);
    blend.lockState();
    // The single offer has the whole weight, so it counts in full when it is applied.
    EXPECT_FLOAT_EQ(blend.lockedWeight(1), 1.0f);
    blend.applyTo(skeleton);
    // The bone's own translation is (0, 1, 0), and the offer of (0, 0, 1) is added to it. The last
    // argument, false here and true in the other offers, makes the offer relative.
    EXPECT_EQ(skeleton.getBone(1)->getTranslation(), CalVector(0, 1, 1));
    blend.clearState(skeleton);
    blend.blendState(0, 1.0f, CalVector(5, 0, 0), CalQuaternion(), 1.0f, false, 1.0f, true);
    blend.lockState();
    blend.applyTo(skeleton);
    // Bone 1 still had (0, 1, 1) from the step before. Without an offer it goes back to its core
    // pose and does not keep the old result.
    EXPECT_EQ(skeleton.getBone(1)->getTranslation(), CalVector(0, 1, 0));
}
