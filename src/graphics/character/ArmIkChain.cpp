/*
 * Bends a shoulder, elbow and hand chain toward a view direction. After init has resolved the
 * bones, each update steps the fade, picks a reach with a physics ray from the shoulder, solves
 * for elbow and hand positions, and turns four bones toward them by the fade amount. The solver's
 * last result outlives the update, so a held target or an absent view direction reuses it.
 */
#include "graphics/character/ArmIkChain.h"

#include <btBulletDynamicsCommon.h>
#include <cal3d/bone.h>
#include <cal3d/corebone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cmath>

#include "core/DebugOutput.h"
#include "core/physics/PhysicsSystem.h"
#include "graphics/character/LookAtBone.h"

namespace {

float lengthOf(const CalVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

btVector3 toBullet(const CalVector& v) { return btVector3(v.x, v.y, v.z); }

}  // namespace

bool ArmIkChain::init(CalModel* model, Entity* owner, const std::string& handBone, const std::string& upperArmTwistBone,
                      const std::string& foreArmTwistBone) {
    model_ = model;
    owner_ = owner;
    // Cleared before the checks, so a failed init leaves isReady false and update stops before it
    // touches a bone.
    hand_ = foreArm_ = upperArm_ = nullptr;
    if (!model || !model->getSkeleton()) return false;
    CalSkeleton* skeleton = model->getSkeleton();
    CalCoreSkeleton* core = skeleton->getCoreSkeleton();
    const int boneCount = int(skeleton->getVectorBone().size());
    auto inside = [&](int id) { return id >= 0 && id < boneCount; };

    int hand = core->getCoreBoneId(handBone);
    // A bad id turns into -1 and carries on to the next lookup, so a hand without two ancestors
    // fails the test below instead of indexing a bone that does not exist.
    int fore = inside(hand) ? core->getCoreBone(hand)->getParentId() : -1;
    int upper = inside(fore) ? core->getCoreBone(fore)->getParentId() : -1;
    if (!inside(hand) || !inside(fore) || !inside(upper) || !inside(core->getCoreBoneId(upperArmTwistBone)) ||
        !inside(core->getCoreBoneId(foreArmTwistBone))) {
        debugPrintf("The skeleton lacks the arm of \"%s\" (\"%s\", \"%s\"): the arm does not aim\n", handBone.c_str(),
                    upperArmTwistBone.c_str(), foreArmTwistBone.c_str());
        return false;
    }
    handName_ = handBone;
    upperTwistName_ = upperArmTwistBone;
    foreTwistName_ = foreArmTwistBone;
    foreArmName_ = core->getCoreBone(fore)->getName();
    upperArmName_ = core->getCoreBone(upper)->getName();
    hand_ = skeleton->getBone(hand);
    foreArm_ = skeleton->getBone(fore);
    upperArm_ = skeleton->getBone(upper);
    return true;
}

void ArmIkChain::fadeIn(float duration) { fade_.fadeIn(duration); }

void ArmIkChain::fadeOut(float duration) { fade_.fadeOut(duration); }

void ArmIkChain::updateFade(float dt) { fade_.stepFade(dt); }

void ArmIkChain::update(float dt, const btVector3* viewDirection) {
    // The fade steps before the amount is tested; the other way round, a chain resting at 0 would
    // return early and could never fade in.
    if (fade_.isFading()) updateFade(dt);
    if (!(fade_.amount > 0.0f) || !hand_) return;

    if (!holdTarget_ && viewDirection) {
        CalVector shoulder = upperArm_->getTranslationAbsolute();
        CalVector elbow = foreArm_->getTranslationAbsolute();
        CalVector wrist = hand_->getTranslationAbsolute();
        // This is the straight distance from shoulder to wrist in the current pose, so a bent arm
        // gives a shorter reach and a shorter ray than a stretched one.
        float armLength = lengthOf(wrist - shoulder);
        CalVector direction(viewDirection->x(), viewDirection->y(), viewDirection->z());

        btVector3 from = toBullet(shoulder), to = toBullet(shoulder + direction * (armLength * 2.0f));
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        hit.m_collisionFilterGroup = PhysicsSystem::rayGroup;
        hit.m_collisionFilterMask = PhysicsSystem::movementRayMask;
        PhysicsSystem::getInstance().getWorld()->rayTest(from, to, hit);
        CalVector reach = direction * armLength;
        if (hit.hasHit()) {
            const btVector3& point = hit.m_hitPointWorld;
            // For a unit direction and arm length 0.6 the ray is 1.2 long: a hit at 1.0 gives a
            // reach of 0.5, and a hit at the very end gives 0.6, the same as no hit. The reach
            // therefore does not jump as an obstacle enters or leaves the ray's range.
            reach = (CalVector(point.x(), point.y(), point.z()) - shoulder) * 0.5f;
        }
        solver_.setup(shoulder, elbow, wrist);
        solver_.start = shoulder;
        solver_.end = shoulder + reach;
        solver_.solve();
        solved_ = true;
    }
    // Until a first solve there is no point to aim at, for instance when the target was held from
    // the start.
    if (!solved_) return;
    aim(upperArmName_, solver_.joint);
    aim(upperTwistName_, solver_.joint);
    aim(foreArmName_, solver_.end);
    aim(foreTwistName_, solver_.end);
}

// The look-at bone is built anew for each call, so it carries nothing from one update to the next.
// Its weight stays 1 and the fade amount alone sets the strength; a bone that cannot be
// initialised is skipped without stopping the others.
void ArmIkChain::aim(const std::string& boneName, const CalVector& point) {
    LookAtBone bone;
    if (!bone.initFromBone(model_, boneName, owner_)) return;
    bone.localAxis = CalVector(1.0f, 0.0f, 0.0f);
    bone.weight = 1.0f;
    bone.target = point;
    bone.apply(fade_.amount);
}
