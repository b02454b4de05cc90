#pragma once
// The tree of a killed guard's body. While the body lies outside every shadow volume it lies
// still, and other guards can find it; once it lies in one it sinks into the ground for 5 seconds
// with an absorbing sound and is then taken out of the world.
#include <LinearMath/btVector3.h>

#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/TreeTimer.h"

class BTDeadEnemy : public BehaviourTree {
public:
    // The body becomes one of the corpses guards can find, and its animation stops.
    BTDeadEnemy(Entity* owner, const btVector3& position);

    void reset() override {}
    // Yellow axes at the body.
    void renderDebug() override;

    TreeTimer sinkTimer;
    // Lowered while the body sinks; the shadow test keeps to where it fell.
    btVector3 position;
    btVector3 fallenAt;

private:
    bool immerseAndDelete();
    int immerse();
    int autoDelete();
};
