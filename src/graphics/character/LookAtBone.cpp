/*
 * Turns a bone found by name toward a world target. Each apply reads the bone's absolute pose,
 * measures the turn from its local axis to the target in the bone's own frame, and adds a share of
 * that turn to its rotation. The record keeps a raw pointer into the model's skeleton, so
 * initFromBone must run first and the model must outlive the record. A failed lookup leaves that
 * pointer null, and apply then does nothing.
 */
#include "graphics/character/LookAtBone.h"

#include <cal3d/bone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <algorithm>
#include <cmath>

#include "core/DebugOutput.h"
#include "core/input/InputManager.h"
#include "graphics/character/CharacterMath.h"
#include "platform/window/KeyCodes.h"

bool LookAtBone::initFromBone(CalModel* model, const std::string& boneName, Entity* owner_) {
    owner = owner_;
    localAxis = CalVector(0.0f, 1.0f, 0.0f);
    target = CalVector(1.0f, 1.0f, 3.0f);
    boneId = -1;
    bone = nullptr;
    if (!model || !model->getSkeleton()) return false;
    int id = model->getSkeleton()->getCoreSkeleton()->getCoreBoneId(boneName);
    std::vector<CalBone*>& bones = model->getSkeleton()->getVectorBone();
    if (id < 0 || size_t(id) >= bones.size()) {
        debugPrintf("The skeleton has no bone \"%s\" to turn\n", boneName.c_str());
        return false;
    }
    boneId = id;
    bone = bones[size_t(id)];
    return true;
}

void LookAtBone::apply(float amount) {
    if (!bone) return;
    InputManager* input = InputManager::getInstance();
    if (input && input->isKeyDown(platform::window::key::Add)) amount += 0.01f;
    if (input && input->isKeyDown(platform::window::key::Subtract)) amount -= 0.01f;
    // A NaN would pass through clamp unchanged and spoil the rotation, so a non-finite amount
    // counts as 0.
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    lastAmount = amount;

    position = bone->getTranslationAbsolute();
    rotation = bone->getRotationAbsolute();
    direction = target - position;
    float norm = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    if (norm != 0.0f) {
        // The conjugate divided by the squared length inverts even a rotation that is not of unit
        // length. It brings the world direction into the frame in which localAxis is given.
        CalQuaternion inverse(-rotation.x / norm, -rotation.y / norm, -rotation.z / norm, rotation.w / norm);
        direction *= inverse;
    }
    if (!normaliseSafely(direction)) return;
    float cosine = std::clamp(localAxis.x * direction.x + localAxis.y * direction.y + localAxis.z * direction.z, -1.0f, 1.0f);
    // The operand order sets the sense of the turn; swapped, the axis flips and the bone turns
    // away from the target.
    axis = direction % localAxis;
    if (!normaliseSafely(axis)) {
        // Along the axis already; straight behind it any perpendicular turns it round.
        if (cosine > 0.0f) return;
        axis = perpendicularTo(localAxis);
    }
    float angle = std::acos(cosine);

    // With the target 90 degrees off, weight 0.5 and amount 0.5, the bone turns 22.5 degrees.
    CalQuaternion turn = quaternionFromAxisAngle(axis, angle * weight * amount);
    bone->setRotation(bone->getRotation() * turn);
    bone->calculateState();
}
