#pragma once
// The per-bone blend of one skeleton update: each animation track offers the bone a translation
// and a rotation with a weight, a scale, a ramp and a replace flag; the offers of one layer
// (the actions, then the cycles) are averaged by weight, and a locked layer leaves only the
// weight it did not fill to the next one. At the end every bone takes the blended pose, or its
// core pose where nothing touched it.
//
// The library's bones blend with a weight alone, so the state of the richer blend lives here,
// one record per bone, and is written to the bones once the blend is done.
#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <vector>

class CalSkeleton;

class SkeletonBlend {
public:
    // Every bone back to its core pose, nothing blended yet, attenuation and first scale 1.
    void clearState(CalSkeleton& skeleton);
    // One track's offer to a bone. With absoluteTranslation false the translation is added to
    // the bone's core translation. The scale is clamped to 0..1; with replace set the bone takes
    // less of whatever is blended into it afterwards.
    void blendState(int boneId, float weight, const CalVector& translation, const CalQuaternion& rotation, float scale,
                    bool replace, float rampValue, bool absoluteTranslation);
    // Closes the present layer: what it blended joins the bone's pose, at most up to full weight.
    void lockState();
    // Gives every bone its blended pose (its core pose when no layer reached it).
    void applyTo(CalSkeleton& skeleton) const;

    int boneCount() const { return int(bones_.size()); }
    // The accumulated weight of a bone after the last lock (for tests and tools).
    float lockedWeight(int boneId) const { return bones_[size_t(boneId)].weight; }

private:
    struct Bone {
        CalVector coreTranslation;
        CalQuaternion coreRotation;
        CalVector layerTranslation;
        CalQuaternion layerRotation;
        float layerWeight = 0.0f;
        CalVector translation;
        CalQuaternion rotation;
        float weight = 0.0f;
        float replacementAttenuation = 1.0f;
        float firstBlendScale = 1.0f;
    };
    std::vector<Bone> bones_;
};
