// The world as the game builds it: its solver and dispatcher settings, and a gravity so weak
// that free bodies float while characters fall by their own.
#include <gtest/gtest.h>

#include "core/physics/PhysicsTestWorld.h"

namespace {

using WorldSettings = PhysicsTestWorld;

}  // namespace

TEST_F(WorldSettings, TheSolverAndDispatcherRunAsTheGameSetsThem) {
    btDiscreteDynamicsWorld* world = physics.getWorld();
    const btContactSolverInfo& solver = world->getSolverInfo();
    const btDispatcherInfo& dispatch = world->getDispatchInfo();
    EXPECT_EQ(solver.m_numIterations, 2);
    // Warm starting, friction-direction caching and the SIMD solver, nothing else.
    EXPECT_EQ(solver.m_solverMode, 292);
    EXPECT_FLOAT_EQ(dispatch.m_allowedCcdPenetration, 0.0004f);
    EXPECT_TRUE(dispatch.m_enableSPU);
    // The contact pool does not grow while the game runs.
    auto* dispatcher = static_cast<btCollisionDispatcher*>(world->getDispatcher());
    EXPECT_EQ(dispatcher->getDispatcherFlags() &
                  btCollisionDispatcher::CD_DISABLE_CONTACTPOOL_DYNAMIC_ALLOCATION,
              btCollisionDispatcher::CD_DISABLE_CONTACTPOOL_DYNAMIC_ALLOCATION);
    EXPECT_EQ(world->getGravity(), btVector3(0, 0.0000011f, 0));
}

TEST_F(WorldSettings, AFreeBodyFloatsRisingByANegligibleAmount) {
    btRigidBody* crate = physics.createBox(at(3, 0, -2), btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0.5f), 2);
    step(60);
    const btVector3& place = crate->getWorldTransform().getOrigin();
    // Half of 1.1e-6 units per second squared over a second: upward, and less than a
    // thousandth of a millimetre.
    EXPECT_GT(place.y(), 0.0f);
    EXPECT_LT(place.y(), 1e-5f);
    EXPECT_FLOAT_EQ(place.x(), 3.0f);
    EXPECT_FLOAT_EQ(place.z(), -2.0f);
}
