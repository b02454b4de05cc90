// Kinematic bodies move where gameplay writes their entity's matrix, from the next step on.
#include <gtest/gtest.h>

#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsTestWorld.h"
#include "core/physics/RigidbodyComponent.h"

namespace {

class KinematicBodies : public PhysicsTestWorld {
protected:
    // A static box entity switched kinematic, its matrix sharing the body's transform as the
    // level loader links them.
    TransformComponent* makeKinematicBox(float x, float y, const btVector3& halfExtents) {
        Entity* entity = entities.createEntity();
        Matrix m;
        matrixIdentity(&m);
        m._41 = x;
        m._42 = y;
        auto* transform = new TransformComponent(entity, m);
        entities.addComponent(transform, entity);
        btRigidBody* body = physics.createBox(transform->localAsPhysicsTransform(), btVector3(0, 0, 0), halfExtents, 0);
        auto* component = new RigidbodyComponent(entity, body);
        entities.addComponent(component, entity);
        transform->shareStorage(body->getWorldTransform());
        component->setKinematic(true);
        return transform;
    }

    bool rayHitsAt(float x) { return physics.rayTest(btVector3(x, 5, 0), btVector3(x, -5, 0), 0); }
};

}  // namespace

TEST_F(KinematicBodies, AWriteToTheMatrixMovesTheBodyAtTheNextStep) {
    TransformComponent* door = makeKinematicBox(0, 0, btVector3(0.5f, 0.5f, 0.5f));
    step(2);
    ASSERT_TRUE(rayHitsAt(0));
    ASSERT_FALSE(rayHitsAt(4));

    door->setPosition(btVector3(4, 0, 0));
    step();
    EXPECT_TRUE(rayHitsAt(4)) << "the body is where the matrix says";
    EXPECT_FALSE(rayHitsAt(0)) << "and no longer where it was";
    step(10);
    EXPECT_FLOAT_EQ(door->getPosition()->x(), 4) << "the steps leave the written place alone";
    EXPECT_TRUE(rayHitsAt(4));
}

TEST_F(KinematicBodies, ADynamicBodyRestingOnAMovingKinematicBodyFollowsIt) {
    // A lift platform: kinematic and, unlike the level's switch, answering contacts, so that
    // what stands on it is carried.
    TransformComponent* lift = makeKinematicBox(0, 0, btVector3(2, 0.25f, 2));
    btRigidBody* platform = entities.getComponent<RigidbodyComponent>(lift->owner)->body;
    platform->setCollisionFlags(platform->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);

    // A crate on top, falling under its own gravity (the world's is negligible).
    btRigidBody* crate = physics.createBox(at(0, 0.76f, 0), btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0.5f), 1);
    crate->setFlags(crate->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    crate->setGravity(btVector3(0, -10, 0));
    crate->setActivationState(DISABLE_DEACTIVATION);
    step(30);
    float resting = crate->getWorldTransform().getOrigin().y();
    ASSERT_NEAR(resting, 0.75f, 0.05f);

    // Up by 1.5 over a second, a little each step, as gameplay moves it.
    for (int i = 1; i <= 60; ++i) {
        lift->setPosition(btVector3(0, 1.5f * i / 60.0f, 0));
        step();
    }
    step(20);
    EXPECT_NEAR(platform->getWorldTransform().getOrigin().y(), 1.5f, 1e-5f);
    EXPECT_NEAR(crate->getWorldTransform().getOrigin().y(), resting + 1.5f, 0.05f);
    EXPECT_NEAR(crate->getWorldTransform().getOrigin().x(), 0, 0.05f);
}
