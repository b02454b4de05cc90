/*
 * Owns the playing cycles and actions of one model and turns them into a skeleton pose.
 * updateAnimation advances the clocks and deletes what has ended; updateSkeleton then samples the
 * tracks at those times and blends them, actions before cycles. Synchronised cycles share one
 * clock, whose length is the weighted mean of their durations. cyclesById_ points to the cycle
 * that can still be blended for an id, while cycles_ also holds those that are fading out.
 */
#include "graphics/character/AnimationMixer.h"

#include <cal3d/bone.h>
#include <cal3d/coreanimation.h>
#include <cal3d/coremodel.h>
#include <cal3d/coretrack.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cmath>

#include "graphics/character/CoreAnimationLoop.h"

namespace {

// Whether a track's sampled translation is the bone's whole translation (true) or is added to
// the bone's core translation. The library here reads only animation files whose keyframes all
// hold the bone's translation, and the file check refuses, with a message, the later versions
// that may mark a track as carrying none: every track loaded carries its own.
bool translationRequired(const CalCoreTrack&) { return true; }

}  // namespace

AnimationMixer::AnimationMixer(CalModel* model) : model_(model) {
    if (model_ && model_->getCoreModel())
        cyclesById_.assign(size_t(model_->getCoreModel()->getCoreAnimationCount()), nullptr);
}

AnimationMixer::~AnimationMixer() {
    for (AnimationAction* action : actions_) delete action;
    for (CalAnimationCycle* cycle : cycles_) delete cycle;
}

// The reference points into the vector and is good only until a later call makes it grow. The id
// must not be negative; callers first look it up in the core model.
CalAnimation*& AnimationMixer::cycleSlot(int id) {
    if (size_t(id) >= cyclesById_.size()) cyclesById_.resize(size_t(id) + 1, nullptr);
    return cyclesById_[size_t(id)];
}

bool AnimationMixer::blendCycle(int id, float weight, float delay) {
    CalCoreAnimation* core = model_->getCoreModel()->getCoreAnimation(id);
    if (!core) return false;
    CalAnimation*& slot = cycleSlot(id);
    if (!slot) {
        // There is nothing to fade out, so no cycle is made and the request counts as done.
        if (weight == 0.0f) return true;
        closeAnimationLoop(core);
        auto* cycle = new CalAnimationCycle(core);
        slot = cycle;
        cycles_.push_front(cycle);
        return cycle->blend(weight, delay);
    }
    auto* cycle = static_cast<CalAnimationCycle*>(slot);
    // A cycle blended to nothing fades out on its own; a later blend starts a new one.
    if (weight == 0.0f) slot = nullptr;
    cycle->blend(weight, delay);
    cycle->checkCallbacks(0.0f, model_);
    return true;
}

bool AnimationMixer::clearCycle(int id, float delay) {
    if (!model_->getCoreModel()->getCoreAnimation(id)) return false;
    CalAnimation*& slot = cycleSlot(id);
    if (!slot) return true;
    auto* cycle = static_cast<CalAnimationCycle*>(slot);
    // The slot is freed at once, while the cycle stays in cycles_ until its fade ends. A
    // blendCycle in the meantime starts a second cycle beside it.
    slot = nullptr;
    cycle->blend(0.0f, delay);
    cycle->checkCallbacks(0.0f, model_);
    return true;
}

bool AnimationMixer::executeAction(int id, float delayIn, float delayOut, float weightTarget, bool autoLock) {
    CalCoreAnimation* core = model_->getCoreModel()->getCoreAnimation(id);
    if (!core) return false;
    auto* action = new AnimationAction(core);
    // New actions go to the front, which the search for the newest action and the removal of a
    // single one both rely on.
    actions_.push_front(action);
    action->execute(delayIn, delayOut, weightTarget, autoLock);
    action->checkCallbacks(0.0f, model_);
    return true;
}

// With fade 0 the first match, the newest, is deleted and the method returns at once, as its
// iterator is gone. With a longer fade every match is faded and left for updateAnimation to
// delete; the answer is then false, since true stands for an immediate removal.
bool AnimationMixer::removeActionWithFade(int id, float fadeOut) {
    CalCoreAnimation* core = model_->getCoreModel()->getCoreAnimation(id);
    if (!core) return false;
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        if ((*it)->getCoreAnimation() != core) continue;
        if (fadeOut == 0.0f) {
            (*it)->completeCallbacks(model_);
            delete *it;
            actions_.erase(it);
            return true;
        }
        (*it)->fadeOut(fadeOut);
    }
    return false;
}

// Actions that are fading out or held on their last frame are still in the list and count as on.
bool AnimationMixer::actionOn(int id) {
    CalCoreAnimation* core = model_->getCoreModel()->getCoreAnimation(id);
    if (!core) return false;
    for (AnimationAction* action : actions_)
        if (action->getCoreAnimation() == core) return true;
    return false;
}

bool AnimationMixer::getCoreAnimationDuration(int id, float& duration) {
    CalCoreAnimation* core = model_->getCoreModel()->getCoreAnimation(id);
    if (!core) return false;
    duration = core->getDuration();
    return true;
}

void AnimationMixer::setRootTransform(const CalVector& translation, const CalQuaternion& rotation) {
    rootTranslation_ = translation;
    rootRotation_ = rotation;
}

void AnimationMixer::updateAnimation(float deltaTime) {
    // The shared clock runs on the duration that the previous update worked out; the new one is
    // set at the end. Without synchronised cycles the duration is 0 and the clock goes back to 0.
    if (animationDuration_ == 0.0f) {
        animationTime_ = 0.0f;
    } else {
        animationTime_ += deltaTime * timeFactor_;
        // With duration 2, a time of 2.2 wraps to 0.2. fmod keeps the sign, so -0.5 stays -0.5 and
        // the next line lifts it to 1.5.
        if (animationTime_ >= animationDuration_ || animationTime_ < 0.0f)
            animationTime_ = std::fmod(animationTime_, animationDuration_);
        if (animationTime_ < 0.0f) animationTime_ += animationDuration_;
    }

    for (auto it = actions_.begin(); it != actions_.end();) {
        AnimationAction* action = *it;
        if (action->update(deltaTime)) {
            action->checkCallbacks(action->getTime(), model_);
            ++it;
        } else {
            // The callbacks must run before the delete, and erase gives the next iterator, since
            // the current one is no longer valid.
            action->completeCallbacks(model_);
            delete action;
            it = actions_.erase(it);
        }
    }

    float accumulatedWeight = 0.0f, accumulatedDuration = 0.0f;
    for (auto it = cycles_.begin(); it != cycles_.end();) {
        CalAnimationCycle* cycle = *it;
        if (cycle->update(deltaTime)) {
            if (cycle->getState() == CalAnimation::STATE_SYNC) {
                accumulatedWeight += cycle->getWeight();
                // Weights 0.75 and 0.25 on cycles of 1 and 2 seconds give a shared duration of
                // 1.25 seconds.
                accumulatedDuration += cycle->getWeight() * cycle->getCoreAnimation()->getDuration();
            }
            cycle->checkCallbacks(animationTime_, model_);
            ++it;
        } else {
            // A cycle faded to nothing; its slot was already given up when it was cleared.
            for (CalAnimation*& slot : cyclesById_)
                if (slot == cycle) slot = nullptr;
            cycle->completeCallbacks(model_);
            delete cycle;
            it = cycles_.erase(it);
        }
    }
    animationDuration_ = accumulatedWeight > 0.0f ? accumulatedDuration / accumulatedWeight : 0.0f;
}

// Clears both the skeleton and the blend, so that nothing of the previous pose enters the new one.
// False without a skeleton, and updateSkeleton then stops.
bool AnimationMixer::beginSkeletonUpdate() {
    CalSkeleton* skeleton = model_->getSkeleton();
    if (!skeleton) return false;
    skeleton->clearState();
    blend_.clearState(*skeleton);
    return true;
}

bool AnimationMixer::sampleTrack(CalCoreTrack* track, float time, CalVector& translation,
                                 CalQuaternion& rotation) const {
    int bone = track->getCoreBoneId();
    // Tracks for bones outside the blend, and tracks without keyframes, are skipped and add
    // nothing to the pose.
    if (bone < 0 || bone >= blend_.boneCount() || track->getCoreKeyframeCount() == 0) return false;
    translation = CalVector(0.0f, 0.0f, 0.0f);
    rotation = CalQuaternion();
    track->getState(time, translation, rotation);
    return true;
}

void AnimationMixer::blendActionTrack(AnimationAction& action, CalCoreTrack& track, const CalVector& translation,
                                      const CalQuaternion& rotation) {
    int composition = action.getCompositionFunction();
    bool replace = composition == AnimationAction::CompositionReplace ||
                   composition == AnimationAction::CompositionCrossFade;
    blend_.blendState(track.getCoreBoneId(), action.getWeight(), translation, rotation, action.getScale(), replace,
                      action.getRampValue(), translationRequired(track));
}

// A synchronised cycle stands at the same fraction of its length as the shared clock: at 0.5 of
// 1.25 seconds, 40 percent, a 2-second cycle is sampled at 0.8. Other cycles use their own time.
// The zero check guards the division.
float AnimationMixer::cycleTime(CalAnimationCycle& cycle) const {
    if (cycle.getState() != CalAnimation::STATE_SYNC) return cycle.getTime();
    if (animationDuration_ == 0.0f) return 0.0f;
    return cycle.getCoreAnimation()->getDuration() * animationTime_ / animationDuration_;
}

void AnimationMixer::blendCycles() {
    for (CalAnimationCycle* cycle : cycles_) {
        float time = cycleTime(*cycle);
        for (CalCoreTrack* track : cycle->getCoreAnimation()->getListCoreTrack()) {
            CalVector translation;
            CalQuaternion rotation;
            if (!sampleTrack(track, time, translation, rotation)) continue;
            blend_.blendState(track->getCoreBoneId(), cycle->getWeight(), translation, rotation, 1.0f, false, 1.0f,
                              translationRequired(*track));
        }
    }
}

void AnimationMixer::finishSkeletonUpdate() {
    CalSkeleton* skeleton = model_->getSkeleton();
    blend_.applyTo(*skeleton);
    std::vector<CalBone*>& bones = skeleton->getVectorBone();
    if (!bones.empty()) {
        CalBone* root = bones[0];
        CalVector translation = root->getTranslation();
        CalQuaternion rotation = root->getRotation();
        // The rotation must come before the addition, or the root translation would be rotated as
        // well.
        translation *= rootRotation_;
        translation += rootTranslation_;
        rotation = rootRotation_ * rotation;
        root->setRotation(rotation);
        root->setTranslation(translation);
    }
    // Comes last because it derives the bones' absolute placement from the relative values, the
    // changed root among them.
    skeleton->calculateState();
}

void AnimationMixer::updateSkeleton() {
    if (!beginSkeletonUpdate()) return;
    for (AnimationAction* action : actions_) {
        // A hand-sequenced action that is switched off stays in the list but adds nothing to the
        // pose.
        if (!action->on()) continue;
        for (CalCoreTrack* track : action->getCoreAnimation()->getListCoreTrack()) {
            CalVector translation;
            CalQuaternion rotation;
            if (!sampleTrack(track, action->getTime(), translation, rotation)) continue;
            blendActionTrack(*action, *track, translation, rotation);
        }
    }
    // Closes the actions' share before the cycles are blended; the second lock does the same for
    // the cycles before the result is applied.
    blend_.lockState();
    blendCycles();
    blend_.lockState();
    finishSkeletonUpdate();
}
