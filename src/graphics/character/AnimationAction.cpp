/*
 * Runs a one-shot animation through fade-in, steady play and then a fade-out or a hold on the last
 * frame. execute sets the clock and weight to 0, update moves the clock before the state, and
 * fadeOut brings the end time forward. The state checks in update follow one another, so one long
 * step can pass through several states.
 */
#include "graphics/character/AnimationAction.h"

#include <cal3d/coreanimation.h>

AnimationAction::AnimationAction(CalCoreAnimation* coreAnimation)
    : CalAnimationAction(coreAnimation), endTime_(coreAnimation->getDuration()) {}

bool AnimationAction::execute(float delayIn, float delayOut, float weightTarget, bool autoLock) {
    if (sequencingMode_ == SequencingManual) return false;
    setState(STATE_IN);
    setWeight(0.0f);
    setTime(0.0f);
    delayIn_ = delayIn;
    delayOut_ = delayOut;
    weightTarget_ = weightTarget;
    autoLock_ = autoLock;
    sequencingMode_ = SequencingAutomatic;
    manualOn_ = false;
    rampValue_ = 1.0f;
    compositionFunction_ = CompositionNull;
    return true;
}

bool AnimationAction::update(float deltaTime) {
    if (sequencingMode_ != SequencingAutomatic) return true;
    const float duration = getCoreAnimation()->getDuration();

    if (getState() != STATE_STOPPED) setTime(getTime() + deltaTime * getTimeFactor());

    if (getState() == STATE_IN) {
        if (getTime() < delayIn_) {
            setWeight(getTime() / delayIn_ * weightTarget_);
        } else {
            setState(STATE_STEADY);
            setWeight(weightTarget_);
        }
    }

    if (getState() == STATE_STEADY) {
        if (!autoLock_ && getTime() >= duration - delayOut_) {
            setState(STATE_OUT);
        } else if (autoLock_ && getTime() > duration) {
            // Held on the last frame until something fades it out.
            setState(STATE_STOPPED);
            setTime(duration);
        }
    }

    if (getState() == STATE_OUT) {
        // With end time 2, delayOut_ 0.5 and target 1, time 1.75 gives weight 0.5; a delayOut_ of
        // 0 ends the action without dividing by it.
        if (getTime() < endTime_ && delayOut_ > 0.0f) {
            setWeight((endTime_ - getTime()) / delayOut_ * weightTarget_);
        } else {
            setWeight(0.0f);
            return false;
        }
    }
    return true;
}

void AnimationAction::fadeOut(float delay) {
    if (delay > endTime_ - getTime()) delay = endTime_ - getTime();
    // The ramp in update starts from weightTarget_, so taking the current weight here avoids a
    // jump.
    weightTarget_ = getWeight();
    setState(STATE_OUT);
    delayOut_ = delay;
    endTime_ = getTime() + delay;
}
