/*
 * Mixes each bone's pose in two stages. Within a layer, blendState keeps a running weighted
 * average of the offers; lockState then folds that average into the pose as far as the bone's
 * remaining weight allows. An update starts with clearState, which sizes the records and resets
 * the weights, runs blendState and lockState for each layer in order of priority, and ends with
 * applyTo. Offers that were not locked do not reach the skeleton.
 */
#include "graphics/character/SkeletonBlend.h"

#include <cal3d/bone.h>
#include <cal3d/corebone.h>
#include <cal3d/skeleton.h>

#include <algorithm>

void SkeletonBlend::clearState(CalSkeleton& skeleton) {
    std::vector<CalBone*>& bones = skeleton.getVectorBone();
    bones_.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& b = bones_[i];
        CalCoreBone* core = bones[i]->getCoreBone();
        b.coreTranslation = core->getTranslation();
        b.coreRotation = core->getRotation();
        b.translation = b.coreTranslation;
        b.rotation = b.coreRotation;
        b.layerWeight = 0.0f;
        b.weight = 0.0f;
        b.replacementAttenuation = 1.0f;
        b.firstBlendScale = 1.0f;
    }
}

void SkeletonBlend::blendState(int boneId, float weight, const CalVector& translation, const CalQuaternion& rotation,
                               float scale, bool replace, float rampValue, bool absoluteTranslation) {
    if (boneId < 0 || size_t(boneId) >= bones_.size()) return;
    Bone& b = bones_[size_t(boneId)];
    // The attenuation is reset only by clearState, so a replacing offer also weakens offers in
    // later layers.
    float attenuated = weight * rampValue * b.replacementAttenuation;
    scale = std::clamp(scale, 0.0f, 1.0f);
    CalVector offered = translation;
    if (!absoluteTranslation) offered += b.coreTranslation;

    // The first offer has nothing to mix with, so it is taken whole and its scale is kept for the
    // second offer.
    if (b.layerWeight == 0.0f) {
        b.layerTranslation = offered;
        b.layerRotation = rotation;
        b.layerWeight = attenuated;
        b.firstBlendScale = scale;
    } else {
        // With equal weights and both scales 1 the factor is 0.5, a plain average. A new scale of
        // 0.5 lowers it to 0.25, while a first scale of 0 raises it to 1, so the second offer
        // takes over completely.
        float factor = 1.0f - b.firstBlendScale * (1.0f - scale * attenuated / (b.layerWeight + attenuated));
        b.layerTranslation.blend(factor, offered);
        b.layerRotation.blend(factor, rotation);
        b.layerWeight += attenuated;
        b.firstBlendScale = 1.0f;
    }
    // Done after the offer's own blend so that it does not weaken itself. A ramp of 0.75 leaves
    // later offers a quarter of their weight, and a ramp of 1 shuts them out.
    if (replace) b.replacementAttenuation *= 1.0f - rampValue;
}

void SkeletonBlend::lockState() {
    for (Bone& b : bones_) {
        // Earlier layers win: with 0.7 already locked, a layer of 0.6 is cut to 0.3 and then mixed
        // in with factor 0.3.
        if (b.layerWeight > 1.0f - b.weight) b.layerWeight = 1.0f - b.weight;
        if (b.layerWeight > 0.0f) {
            if (b.weight == 0.0f) {
                b.translation = b.layerTranslation;
                b.rotation = b.layerRotation;
                b.weight = b.layerWeight;
            } else {
                float factor = b.layerWeight / (b.weight + b.layerWeight);
                b.translation.blend(factor, b.layerTranslation);
                b.rotation.blend(factor, b.layerRotation);
                b.weight += b.layerWeight;
            }
            b.layerWeight = 0.0f;
        }
    }
}

void SkeletonBlend::applyTo(CalSkeleton& skeleton) const {
    std::vector<CalBone*>& bones = skeleton.getVectorBone();
    // The smaller count keeps both arrays in bounds if the skeleton's bone count differs from the
    // one clearState saw.
    size_t count = std::min(bones.size(), bones_.size());
    for (size_t i = 0; i < count; ++i) {
        const Bone& b = bones_[i];
        // Setting the pose also marks the bone as posed, so its state is computed from it.
        bones[i]->setTranslation(b.weight > 0.0f ? b.translation : b.coreTranslation);
        bones[i]->setRotation(b.weight > 0.0f ? b.rotation : b.coreRotation);
    }
}
