#pragma once
// A one-shot animation of the mixer. It plays like the library's own action (fade in over
// delayIn, hold, fade out over delayOut before its end, or stay on its last frame when locked)
// and adds what the game needs: an end time that a fade-out can bring forward, a weight scale, a
// ramp and composition for the bone blend, and a sequencing mode under which it can be held back.
//
// The library's action keeps its timing private and does not let it be overridden, so this
// class keeps its own copy of the timing and hides the library's execute and update.
#include <cal3d/animation_action.h>
#include <cal3d/vector.h>

class CalCoreAnimation;

class AnimationAction : public CalAnimationAction {
public:
    enum CompositionFunction { CompositionNull = 0, CompositionReplace = 1, CompositionAverage = 2, CompositionCrossFade = 3 };
    enum SequencingMode { SequencingNone = 0, SequencingAutomatic = 1, SequencingManual = 2 };

    // End time = the core animation's duration, scale 1.
    explicit AnimationAction(CalCoreAnimation* coreAnimation);

    // Starts the action: fade in from weight 0, time 0. Refused (false) while the action is
    // sequenced by hand; otherwise automatic sequencing, ramp 1, no composition.
    bool execute(float delayIn, float delayOut, float weightTarget = 1.0f, bool autoLock = false);
    // Advances the action; false once it has ended and must be removed.
    bool update(float deltaTime);
    // Fades the weight linearly from its current value to 0 over delay seconds (never past the
    // present end time) and ends the action then.
    void fadeOut(float delay);

    // False only for a hand-sequenced action that is not switched on.
    bool on() const { return sequencingMode_ != SequencingManual || manualOn_; }

    float getScale() const { return scale_; }
    float getRampValue() const { return rampValue_; }
    int getCompositionFunction() const { return compositionFunction_; }
    int getSequencingMode() const { return sequencingMode_; }
    float getEndTime() const { return endTime_; }
    float getDelayOut() const { return delayOut_; }

    // Hand sequencing: the action is neither updated by the mixer nor (while off) blended.
    void setSequencingMode(SequencingMode mode) { sequencingMode_ = mode; }
    void setManualOn(bool on) { manualOn_ = on; }
    void setScale(float scale) { scale_ = scale; }

    // The root-motion track's position at the latest skeleton update of this action, so that each
    // action moves its owner by its own track alone (0 until the action first moves it).
    CalVector lastRootSample;

private:
    float delayIn_ = 0.0f;
    float delayOut_ = 0.0f;
    float weightTarget_ = 0.0f;
    bool autoLock_ = false;
    float endTime_;
    float scale_ = 1.0f;
    float rampValue_ = 1.0f;
    int compositionFunction_ = CompositionNull;
    int sequencingMode_ = SequencingNone;
    bool manualOn_ = false;
};
