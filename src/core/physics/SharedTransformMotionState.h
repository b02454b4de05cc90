#pragma once
// The motion state of every body the physics bridge makes. The body's own world transform is
// the one place its placement is kept: an entity's matrix may be that very storage, and gameplay
// moves a kinematic body by writing the matrix. The world reads a kinematic body's transform
// from its motion state at every step, so this state hands back the shared transform as it
// stands (a state with a copy of its own would put the old placement back). What the step
// computes for a dynamic body is in the shared transform already, so nothing is copied out.
#include <btBulletDynamicsCommon.h>

ATTRIBUTE_ALIGNED16(class)
SharedTransformMotionState : public btMotionState {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // Until a transform is shared, the start transform is what the state hands out (the body
    // reads it once when it is made).
    explicit SharedTransformMotionState(const btTransform& start) : start_(start) {}

    // From now on the state reads this transform, normally the body's own world transform.
    void share(const btTransform* transform) { shared_ = transform; }

    void getWorldTransform(btTransform& out) const override;
    void setWorldTransform(const btTransform& transform) override;

private:
    btTransform start_;
    const btTransform* shared_ = nullptr;
};
