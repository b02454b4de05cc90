#pragma once
// One bone of a look-at chain: turns the bone, by a share of the way, so that its local axis
// points at a world target. Applied after the skeleton is posed; each turn recomputes the bone
// and everything below it, so the bones further down the chain aim from where their parents
// already turned.
#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <string>

class CalBone;
class CalModel;
class Entity;

struct LookAtBone {
    // Finds the bone by name in the model's skeleton; axis (0, 1, 0), target (1, 1, 3). False,
    // with a message naming the bone, when the skeleton lacks it (the entry then does nothing).
    bool initFromBone(CalModel* model, const std::string& boneName, Entity* owner);
    // Turns the bone by angle x weight x amount toward the target; amount is clamped to 0..1 and
    // may be nudged with the numeric keypad's plus and minus for tuning. A bone already aiming at
    // the target, or standing on it, is left as it is.
    void apply(float amount);

    int boneId = -1;
    CalBone* bone = nullptr;
    CalVector localAxis{0.0f, 1.0f, 0.0f};
    CalVector target{1.0f, 1.0f, 3.0f};
    float lastAmount = 0.0f;
    float weight = 1.0f;
    Entity* owner = nullptr;

    // What the last apply saw.
    CalVector position;
    CalQuaternion rotation;
    CalVector direction;
    CalVector axis;
};
