#include "core/physics/SharedTransformMotionState.h"

void SharedTransformMotionState::getWorldTransform(btTransform& out) const {
    const btTransform& current = shared_ ? *shared_ : start_;
    // The world asks with the body's own transform as the target: it is already current.
    if (&out != &current) out = current;
}

void SharedTransformMotionState::setWorldTransform(const btTransform&) {}
