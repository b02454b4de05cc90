#pragma once
// Closes the loop of an animation played as a cycle: when its tracks stop short of its duration,
// every track gets one more keyframe at the duration equal to its own first keyframe, so the
// cycle blends back into its first pose instead of holding its last one until it wraps.
class CalCoreAnimation;

// Adds the closing keyframes when the first track's last keyframe lies before the duration;
// afterwards it lies at the duration, so a second call adds nothing. Returns whether it added.
bool closeAnimationLoop(CalCoreAnimation* coreAnimation);
