// Turning heads toward a point and reaching with the player's arm: fades, aim, and no NaN for
// aligned bones, straight arms or targets too near to reach.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cmath>

#include "core/physics/PhysicsSystem.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterEntityFixture.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/character/TwoBoneIkSolver.h"

namespace {

// The id is looked up in the core skeleton but used on the character's own skeleton, so the bone
// returned carries the current pose, not the rest pose. The name must be one the skeleton has,
// since the id is used unchecked.
CalBone* boneOf(AnimationComponent* animation, const char* name) {
    int id = animation->getCoreModel()->getCoreSkeleton()->getCoreBoneId(name);
    return animation->getCharacter()->getModel()->getSkeleton()->getBone(id);
}

// Where the bone's local axis points in the world.
CalVector axisOf(CalBone* bone, CalVector axis) {
    // The axis came in by value, so turning it in place leaves the caller's vector alone.
    axis *= bone->getRotationAbsolute();
    return axis;
}

float length(const CalVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool skeletonIsFinite(AnimationComponent* animation) {
    for (CalBone* bone : animation->getCharacter()->getModel()->getSkeleton()->getVectorBone()) {
        const CalVector& t = bone->getTranslationAbsolute();
        const CalQuaternion& r = bone->getRotationAbsolute();
        for (float f : {t.x, t.y, t.z, r.x, r.y, r.z, r.w})
            if (!std::isfinite(f)) return false;
    }
    return true;
}

float distance(const CalVector& a, const CalVector& b) { return length(a - b); }

}  // namespace

TEST(LookAtFade, AmountsRiseAndFallFromWhereTheyStand) {
    LookAtChain chain;
    // A fade's length is the time for the whole range from 0 to 1. Thirty updates of 1/60 s in a
    // one-second fade give 0.5.
    chain.fadeIn(1.0f);
    for (int i = 0; i < 30; ++i) chain.updateFade(1.0f / 60.0f);
    EXPECT_NEAR(chain.amount, 0.5f, 1e-4f);
    ::testing::internal::CaptureStderr();
    // The rate stays one whole range per second even from half way: 0.5 - 0.25 / 1 = 0.25. Scaling
    // the remaining 0.5 over the second would leave 0.375.
    chain.fadeOut(1.0f);
    chain.updateFade(0.25f);
    EXPECT_NEAR(chain.amount, 0.25f, 1e-4f) << "from the amount the fade-in reached";
    // Compared as a whole, so a single fading-out update must write exactly one line, and the
    // fade-in above must not be what wrote it.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "amount out 0.250000\n");
    chain.fadeIn(2.0f);
    // One second of a two-second fade adds half the range: 0.25 + 0.5 = 0.75.
    chain.updateFade(1.0f);
    EXPECT_NEAR(chain.amount, 0.75f, 1e-4f) << "from the amount the fade-out left";
    // Four more seconds overshoot by far. The amount must stop at exactly 1, hence the comparison
    // without a tolerance, and the fade must end.
    for (int i = 0; i < 4; ++i) chain.updateFade(1.0f);
    EXPECT_EQ(chain.amount, 1.0f);
    EXPECT_FALSE(chain.isFading());

    // Neither fading nor at 1: a fade-out starts over from 1.
    LookAtChain still;
    still.amount = 0.3f;
    still.fadeOut(1.0f);
    ::testing::internal::CaptureStderr();
    // From 1, half a second leaves 0.5. Going on from 0.3 would have passed below 0.
    still.updateFade(0.5f);
    ::testing::internal::GetCapturedStderr();
    EXPECT_NEAR(still.amount, 0.5f, 1e-5f);
    still.fadeIn(0.0f);
    // No time has passed and the fade has no length, so a plain division of the two would give NaN
    // here.
    still.updateFade(0.0f);
    EXPECT_EQ(still.amount, 1.0f) << "a fade of no length ends at once";
}

TEST(TwoBoneIk, TheElbowKeepsBothBoneLengthsWhereverItCanAndNeverGivesNaN) {
    // The upper arm is about 0.304 long and the forearm about 0.255. The elbow can therefore keep
    // both lengths for targets between about 0.049 and 0.559 from the shoulder; the first case, at
    // 0.374, lies between them.
    const CalVector shoulder(0, 0, 0), elbow(0, -0.3f, 0.05f), wrist(0, -0.55f, 0);
    const struct {
        CalVector upper, middle, lower, end;
        int status;
    } cases[] = {
        {shoulder, elbow, wrist, {0.3f, -0.2f, 0.1f}, TwoBoneIkSolver::Solved},
        {shoulder, elbow, wrist, {2, 0, 0}, TwoBoneIkSolver::OutOfReach},
        {shoulder, elbow, wrist, {0, 0, 0}, TwoBoneIkSolver::ZeroDistance},
        // A straight arm has no bend axis of its own.
        {shoulder, {0, -0.3f, 0}, {0, -0.55f, 0}, {0.2f, -0.2f, 0}, TwoBoneIkSolver::Solved},
        // Nearer than the arm can fold (the bones differ by 0.05).
        {shoulder, elbow, wrist, {0.01f, 0, 0}, TwoBoneIkSolver::Solved},
    };
    for (const auto& c : cases) {
        TwoBoneIkSolver solver;
        // The setup takes the arm's pose, from which come the two bone lengths checked below. The
        // start and end of the reach are set separately and must be in place before solve.
        solver.setup(c.upper, c.middle, c.lower);
        solver.start = c.upper;
        solver.end = c.end;
        solver.solve();
        EXPECT_EQ(solver.status, c.status);
        // Checked for every status, so even a refused reach must leave a finite joint and bend
        // axis. The straight arm matters here because the cross product of two aligned bones is
        // zero and cannot be normalized.
        for (float f : {solver.joint.x, solver.joint.y, solver.joint.z, solver.bendAxis.x, solver.bendAxis.y, solver.bendAxis.z})
            EXPECT_TRUE(std::isfinite(f));
        if (c.status == TwoBoneIkSolver::OutOfReach) {
            EXPECT_EQ(solver.joint, c.middle) << "the elbow stays";
        }
        // Without a solution the elbow has no new place to measure, so the length checks below
        // apply to solved reaches only.
        if (c.status != TwoBoneIkSolver::Solved) continue;
        EXPECT_NEAR(distance(solver.joint, c.upper), solver.upperLength, 1e-4f);
        // Within reach the forearm ends on the target; nearer, the arm folds straight back on
        // itself, the elbow on the line through the target at the upper arm's length.
        float d = distance(c.end, c.upper);
        bool foldable = d >= std::fabs(solver.upperLength - solver.lowerLength);
        // For the target at 0.01, the elbow lies 0.304 from the shoulder on the target's side, so
        // 0.304 - 0.01 = 0.294 remains between elbow and target. The forearm's length cannot be
        // kept there.
        EXPECT_NEAR(distance(solver.joint, c.end), foldable ? solver.lowerLength : solver.upperLength - d, 1e-4f);
    }
}

TEST_F(CharacterEntities, TheHeadTurnsToLookAtItsTargetAndTheSpineFollowsALittle) {
    AnimationComponent* guard = makeCharacter("xu", "ENEMY");
    // A fade of no length still needs an update to take effect, so the amount is read only after
    // updateAnimation.
    guard->fadeInLookAt(0.0f);
    btVector3 target(3.0f, 1.6f, 0.5f);
    guard->blendLookAtTo(target, 1.0f);
    guard->updateAnimation(1.0f / 60.0f, false);
    EXPECT_EQ(guard->getLookAt().amount, 1.0f);
    CalBone* head = boneOf(guard, "Bip001 Head");
    CalVector toTarget = CalVector(target.x(), target.y(), target.z()) - head->getTranslationAbsolute();
    // Both vectors must have length 1 for their product below to be the cosine of the angle
    // between them.
    toTarget /= length(toTarget);
    // The local y axis is the one the head and the chest face along in this skeleton.
    CalVector facing = axisOf(head, CalVector(0, 1, 0));
    // A cosine of 0.999 allows the head to be less than three degrees off.
    EXPECT_GT(facing * toTarget, 0.999f) << "the head faces its target";
    CalVector chest = axisOf(boneOf(guard, "Bip001 Spine2"), CalVector(0, 1, 0));
    // A cosine below 0.5 means the chest stays more than 60 degrees away from the target.
    EXPECT_LT(chest * toTarget, 0.5f) << "the chest turns only a little";
    EXPECT_GT(chest.x, 0.01f) << "but toward the target";

    guard->blendLookAtTo(btVector3(-3.0f, 1.6f, 0.5f), 0.5f);
    // The weight moves the stored target at once, with no update in between: 3 + 0.5 * (-3 - 3) =
    // 0.
    EXPECT_NEAR(guard->getLookAt().bones[3].target.x, 0.0f, 1e-5f) << "half way";

    // Targets on a bone, along its axis or straight behind it give no NaN.
    for (btVector3 point : {btVector3(0, 1.6f, 0), btVector3(0, 1.6f, 5), btVector3(0, 1.6f, -5), btVector3(0, 50, 0)}) {
        // Weight 1 replaces the old target entirely, so each point is tried in full. The same
        // guard is kept, so a NaN left by one point would also show in the rounds after it.
        guard->blendLookAtTo(point, 1.0f);
        guard->updateAnimation(1.0f / 60.0f, false);
        EXPECT_TRUE(skeletonIsFinite(guard));
    }
}

TEST_F(CharacterEntities, LocalLookTargetsFollowTheOwnersTurn) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    // The point is given in the owner's axes. At full weight and with no turn yet, it is stored as
    // it stands, 2 units along z.
    player->blendLookAtLocal(btVector3(0, 1.6f, 2.0f), 1.0f);
    EXPECT_NEAR(player->getLastTurnAngle(), 0.0f, 1e-5f);
    EXPECT_NEAR(player->getLookAt().bones[0].target.z, 2.0f, 1e-4f) << "straight ahead";
    transformOf(player)->rotateY(1.0f);
    player->blendLookAtLocal(btVector3(0, 1.6f, 2.0f), 0.05f);
    EXPECT_NEAR(player->getLastTurnAngle(), 1.0f, 1e-4f);
    btVector3 facing;
    transformOf(player)->getFrontFlipX(facing);
    // Just turned: ten times the rate toward the point ahead of the new facing.
    const CalVector& target = player->getLookAt().bones[0].target;
    // The weight of 0.05 acts as 0.5 after the turn. The old target was (0, 2) in x and z, so x
    // goes half the way from 0 to twice the facing's x, and z half the way from 2 to twice the
    // facing's z.
    EXPECT_NEAR(target.x, 0.5f * 2.0f * facing.x(), 1e-4f);
    EXPECT_NEAR(target.z, 2.0f + 0.5f * (2.0f * facing.z() - 2.0f), 1e-4f);
}

TEST_F(CharacterEntities, ThePlayersArmReachesAlongTheViewAndHoldsItsAim) {
    AnimationComponent* player = makeCharacter("shadow", "PLAYER");
    // The camera stands behind the player and looks along +z, which is why the checks below expect
    // the hand to move forward in z.
    Camera* camera = activateCamera(Vector4(0, 1.5f, -3, 0), Vector4(0, 1.5f, 0, 0));
    player->updateAnimation(1.0f / 60.0f, false);
    // Taken while the arm's amount is still 0 and copied by value, so it stays the plain pose's
    // hand position to compare with after later updates.
    CalVector handDown = boneOf(player, "Bip001 L Hand")->getTranslationAbsolute();

    player->fadeInArmIk(0.0f);
    player->updateAnimation(1.0f / 60.0f, false);
    EXPECT_EQ(player->getArm().getAmount(), 1.0f);
    CalBone* upper = boneOf(player, "Bip001 L UpperArm");
    // The forearm's length runs along its local x axis.
    CalVector forearmAxis = axisOf(boneOf(player, "Bip001 L Forearm"), CalVector(1, 0, 0));
    CalVector hand = boneOf(player, "Bip001 L Hand")->getTranslationAbsolute();
    EXPECT_GT(hand.z - handDown.z, 0.2f) << "the hand went forward";
    EXPECT_GT(hand.y - handDown.y, 0.2f) << "and up";
    EXPECT_GT(forearmAxis.z, 0.7f) << "the forearm points along the view";
    EXPECT_TRUE(skeletonIsFinite(player));

    // Held: turning the view does not move the aim.
    player->holdArmIkTarget();
    // The view now runs along +x. An aim that followed the camera would swing the hand out of z,
    // so the hand's z shows whether the hold works.
    camera->lookAt(Vector4(-3, 1.5f, 0, 0), Vector4(0, 1.5f, 0, 0), Vector4(0, 1, 0, 0));
    player->updateAnimation(1.0f / 60.0f, false);
    EXPECT_NEAR(boneOf(player, "Bip001 L Hand")->getTranslationAbsolute().z, hand.z, 0.02f);
    player->releaseArmIkTarget();
    player->updateAnimation(1.0f / 60.0f, false);
    EXPECT_GT(boneOf(player, "Bip001 L Hand")->getTranslationAbsolute().x, hand.x + 0.1f) << "released: reaches anew";

    // A wall right at the shoulder: the reach is half the way to it, nearer than the arm folds.
    CalVector shoulder = upper->getTranslationAbsolute();
    btTransform place;
    place.setIdentity();
    // The box reaches 0.5 to each side of its centre, so its near face is 0.05 from the shoulder
    // in the direction of the view. Half the way to it is 0.025.
    place.setOrigin(btVector3(shoulder.x + 0.05f + 0.5f, shoulder.y, shoulder.z));
    PhysicsSystem::getInstance().createBox(place, btVector3(0, 0, 0), btVector3(0.5f, 2, 2), 0.0f);
    player->updateAnimation(1.0f / 60.0f, false);
    // A target this near is still a solved reach, with the arm folded back on itself, and not the
    // zero distance case.
    EXPECT_EQ(player->getArm().getSolver().status, TwoBoneIkSolver::Solved);
    EXPECT_LT(distance(player->getArm().getSolver().end, shoulder), 0.05f);
    EXPECT_TRUE(skeletonIsFinite(player));
    // The physics system is one shared instance, so the wall would otherwise stay in it for
    // whatever runs next.
    PhysicsSystem::getInstance().clear();

    player->fadeOutArmIk(0.0f);
    player->updateAnimation(1.0f / 60.0f, false);
    EXPECT_EQ(player->getArm().getAmount(), 0.0f);
    EXPECT_NEAR(boneOf(player, "Bip001 L Hand")->getTranslationAbsolute().z, handDown.z, 0.02f) << "back to the pose";
}

TEST_F(CharacterEntities, BonesTheSkeletonLacksAreReportedAndLeftOut) {
    // The crow's skeleton has none of the biped's bones.
    ::testing::internal::CaptureStderr();
    AnimationComponent* asGuard = makeCharacter("raven", "ENEMY");
    AnimationComponent* asPlayer = makeCharacter("raven", "PLAYER");
    // Both characters are made inside the capture, because the missing bones are reported while a
    // character is being set up, not when it is first updated.
    std::string messages = ::testing::internal::GetCapturedStderr();
    // The enemy is the one that gets a chain of turning bones and the player the one that gets a
    // reaching arm, so each reports its own kind of missing bone.
    EXPECT_NE(messages.find("The skeleton has no bone \"Bip001 Head\" to turn"), std::string::npos) << messages;
    EXPECT_NE(messages.find("lacks the arm of \"Bip001 L Hand\""), std::string::npos) << messages;
    EXPECT_TRUE(asGuard->getLookAt().bones.empty());
    EXPECT_FALSE(asPlayer->getArm().isReady());
    // Each crow gets the calls for both the look and the arm, so an empty chain and an arm that is
    // not ready must both accept fades, targets and updates without spoiling the pose.
    for (AnimationComponent* crow : {asGuard, asPlayer}) {
        crow->fadeInLookAt(0.0f);
        crow->fadeInArmIk(0.0f);
        crow->blendLookAtTo(btVector3(1, 1, 1), 1.0f);
        crow->updateAnimation(1.0f / 60.0f, false);
        EXPECT_TRUE(skeletonIsFinite(crow));
    }
}
