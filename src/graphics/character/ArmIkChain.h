#pragma once
// The player's aiming arm: while its amount is above 0 the arm reaches along the camera's view,
// to half way to the first thing the view ray meets within two arm lengths, or one arm length
// out; the upper arm and forearm (and their twist bones) turn toward the solved elbow and hand.
// While the target is held the arm keeps aiming where it last aimed.
#include <string>

#include "graphics/character/AmountFade.h"
#include "graphics/character/TwoBoneIkSolver.h"

class CalBone;
class CalModel;
class Entity;
class btVector3;

class ArmIkChain {
public:
    // The hand bone, its parent (forearm) and grandparent (upper arm), and the two twist bones,
    // by name. False, with a message, when the skeleton lacks any of them: the chain then does
    // nothing.
    bool init(CalModel* model, Entity* owner, const std::string& handBone, const std::string& upperArmTwistBone,
              const std::string& foreArmTwistBone);
    // One step: the fade, then (when the amount is above 0) the reach and the turn of the arm.
    // viewDirection is the active camera's forward direction; without it the arm keeps aiming
    // where it aimed last.
    void update(float dt, const btVector3* viewDirection);

    void fadeIn(float duration);
    void fadeOut(float duration);
    // A fade of no duration ends at once.
    void updateFade(float dt);
    void holdTarget() { holdTarget_ = true; }
    void releaseTarget() { holdTarget_ = false; }

    bool isReady() const { return hand_ != nullptr; }
    float getAmount() const { return fade_.amount; }
    const TwoBoneIkSolver& getSolver() const { return solver_; }

private:
    void aim(const std::string& boneName, const CalVector& point);

    CalModel* model_ = nullptr;
    Entity* owner_ = nullptr;
    std::string handName_, upperArmName_, foreArmName_, upperTwistName_, foreTwistName_;
    CalBone* upperArm_ = nullptr;
    CalBone* foreArm_ = nullptr;
    CalBone* hand_ = nullptr;
    TwoBoneIkSolver solver_;
    bool solved_ = false;
    AmountFade fade_;
    bool holdTarget_ = false;
};
