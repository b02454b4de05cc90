#pragma once
// The animation mixer of a character: looping cycles kept in step with each other, one-shot
// actions layered over them, and the skeleton pose blended from both. It behaves like the
// library's own mixer and adds what the game relies on: the loop-closing keyframe of cycles,
// fading actions out early, asking whether an action plays, the duration of an animation by id,
// and a root transform that places the whole skeleton in the world.
//
// It derives from the library's abstract mixer, which the model updates through its two virtual
// operations. The model's own accessor for its mixer hands out only the library's concrete
// mixer, so this one reports itself as not the default and is reached through its owner.
#include <cal3d/animation_cycle.h>
#include <cal3d/mixer.h>
#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <list>
#include <vector>

#include "graphics/character/AnimationAction.h"
#include "graphics/character/SkeletonBlend.h"

class CalCoreAnimation;
class CalCoreTrack;
class CalModel;

class AnimationMixer : public CalAbstractMixer {
public:
    explicit AnimationMixer(CalModel* model);
    ~AnimationMixer() override;
    AnimationMixer(const AnimationMixer&) = delete;
    AnimationMixer& operator=(const AnimationMixer&) = delete;

    bool isDefaultMixer() override { return false; }

    // Fades the cycle of core animation id to weight over delay seconds, creating it (and
    // closing its loop) first when it does not play; weight 0 clears it. False for an id
    // without a core animation.
    bool blendCycle(int id, float weight, float delay);
    // Fades the cycle out over delay seconds; true also when it does not play.
    bool clearCycle(int id, float delay);
    // Starts a new action at the front of the action list.
    bool executeAction(int id, float delayIn, float delayOut, float weightTarget = 1.0f, bool autoLock = false);
    // With fadeOut 0: removes the newest action of that animation at once (true). Otherwise
    // every action of that animation starts fading out over fadeOut seconds and the answer is
    // false. False too for an id without a core animation or when none plays.
    bool removeActionWithFade(int id, float fadeOut);
    // Whether some action of that animation is in the action list.
    bool actionOn(int id);
    // The animation's duration; false (duration untouched) for an id without a core animation.
    bool getCoreAnimationDuration(int id, float& duration);
    // Where the skeleton stands in the world: applied to its first bone after every blend.
    void setRootTransform(const CalVector& translation, const CalQuaternion& rotation);

    // Advances the shared cycle clock, the actions (removing those that ended) and the cycles.
    void updateAnimation(float deltaTime) override;
    // Poses the skeleton from the actions, then the cycles, then the root transform.
    void updateSkeleton() override;

    float getAnimationTime() const { return animationTime_; }
    float getAnimationDuration() const { return animationDuration_; }
    void setTimeFactor(float factor) { timeFactor_ = factor; }
    CalModel* getCalModel() { return model_; }
    std::list<AnimationAction*>& getAnimationActionList() { return actions_; }
    std::list<CalAnimationCycle*>& getAnimationCycle() { return cycles_; }
    const CalVector& getRootTranslation() const { return rootTranslation_; }
    const CalQuaternion& getRootRotation() const { return rootRotation_; }

protected:
    // Steps of the skeleton update, shared with mixers that add to it.
    // Clears the blend; false when the model has no skeleton.
    bool beginSkeletonUpdate();
    // The pose of one track of an action or a cycle at a time; false for a track whose bone is
    // not in the skeleton.
    bool sampleTrack(CalCoreTrack* track, float time, CalVector& translation, CalQuaternion& rotation) const;
    void blendActionTrack(AnimationAction& action, CalCoreTrack& track, const CalVector& translation,
                          const CalQuaternion& rotation);
    void blendCycles();
    // The blend into the bones, the root transform onto bone 0, and the skeleton's state.
    void finishSkeletonUpdate();
    // The time at which a cycle is sampled: kept in step for synchronised cycles.
    float cycleTime(CalAnimationCycle& cycle) const;

    CalModel* model_;
    SkeletonBlend blend_;

private:
    CalAnimation*& cycleSlot(int id);

    std::vector<CalAnimation*> cyclesById_;
    std::list<AnimationAction*> actions_;
    std::list<CalAnimationCycle*> cycles_;
    float animationTime_ = 0.0f;
    float animationDuration_ = 0.0f;
    float timeFactor_ = 1.0f;
    CalVector rootTranslation_;
    CalQuaternion rootRotation_;
};
