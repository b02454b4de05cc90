// The body makers, the character maker, the kinematic switch and clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsTestWorld.h"
#include "core/physics/RigidbodyComponent.h"

namespace {

using BodyMakers = PhysicsTestWorld;

// Checks what the physics system's makers hand back: shape, inertia, transform and collision
// filter, read through Bullet's own getters or found with rays. The shape test is driven by a
// table of MakerCase entries, which pair a maker and an offset with the shape expected from them;
// the others build their objects directly. Later tests follow a body through the kinematic switch
// and back, clear a filled world twice, and step the easing of a character's walk direction by
// hand. Except for that last one, they work on the fixture's physics system.
struct MakerCase {
    const char* name;
    std::function<btRigidBody*(PhysicsSystem&, const btVector3& offset)> make;
    btVector3 offset;
    bool compound;
    int bareShapeType;
};

}  // namespace

TEST_F(BodyMakers, BoxesAreBareOnlyWithoutOffsetWhileCapsulesAndSpheresAreAlwaysCompounds) {
    // The three makers use mass 2, the same mass the expected inertia is computed with below.
    auto box = [](PhysicsSystem& p, const btVector3& o) { return p.createBox(at(0, 0, 0), o, btVector3(1, 2, 3), 2); };
    auto capsule = [](PhysicsSystem& p, const btVector3& o) { return p.createCapsule(at(0, 0, 0), 0.5f, 2, o, 2); };
    auto sphere = [](PhysicsSystem& p, const btVector3& o) { return p.createSphere(at(0, 0, 0), 0.7f, o, 2); };
    // The offset of 0.001 still has to give a compound, so a box counts as unshifted only well
    // below that distance.
    const MakerCase cases[] = {
        {"box at offset 0", box, btVector3(0, 0, 0), false, BOX_SHAPE_PROXYTYPE},
        {"box at an offset", box, btVector3(0, 0.5f, 0), true, BOX_SHAPE_PROXYTYPE},
        {"box at a tiny offset", box, btVector3(0, 0, 1e-3f), true, BOX_SHAPE_PROXYTYPE},
        {"capsule at offset 0", capsule, btVector3(0, 0, 0), true, CAPSULE_SHAPE_PROXYTYPE},
        {"capsule at an offset", capsule, btVector3(1, 0, 0), true, CAPSULE_SHAPE_PROXYTYPE},
        {"sphere at offset 0", sphere, btVector3(0, 0, 0), true, SPHERE_SHAPE_PROXYTYPE},
        {"sphere at an offset", sphere, btVector3(0, 0, 2), true, SPHERE_SHAPE_PROXYTYPE},
    };
    for (const MakerCase& c : cases) {
        SCOPED_TRACE(c.name);
        btRigidBody* body = c.make(physics, c.offset);
        btCollisionShape* shape = body->getCollisionShape();
        // An assertion and not an expectation, because the cast to a compound below is valid only
        // if it holds.
        ASSERT_EQ(shape->isCompound(), c.compound);
        btCollisionShape* bare = shape;
        if (c.compound) {
            auto* compound = static_cast<btCompoundShape*>(shape);
            ASSERT_EQ(compound->getNumChildShapes(), 1);
            // The tree exists only if the compound was made with its dynamic bounding tree
            // switched on.
            EXPECT_NE(compound->getDynamicAabbTree(), nullptr);
            const btTransform& child = compound->getChildTransform(0);
            EXPECT_EQ(child.getOrigin(), c.offset);
            EXPECT_EQ(child.getBasis(), btMatrix3x3::getIdentity());
            bare = compound->getChildShape(0);
        }
        EXPECT_EQ(bare->getShapeType(), c.bareShapeType);
        // The inertia is that of the bare shape, whatever the offset.
        btVector3 expected;
        // For the box, half extents (1, 2, 3) and mass 2 give 2 / 12 * (4 * 4 + 6 * 6) = 8.67
        // about x, so the body's inverse must be about 0.115.
        bare->calculateLocalInertia(2, expected);
        btVector3 inverse = body->getInvInertiaDiagLocal();
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(inverse[axis], 1.0f / expected[axis], 1e-5f);
        EXPECT_TRUE(physics.isInWorld(body));
    }
}

TEST_F(BodyMakers, ABodyStartsAtTheGivenTransformWithTheWorldsDefaultFilter) {
    btTransform start(btQuaternion(btVector3(0, 1, 0), 0.8f), btVector3(4, 5, 6));
    btRigidBody* dynamic = physics.createBox(start, btVector3(0, 0, 0), btVector3(1, 1, 1), 3);
    btRigidBody* fixed = physics.createBox(start, btVector3(0, 0, 0), btVector3(1, 1, 1), 0);
    EXPECT_EQ(dynamic->getWorldTransform().getOrigin(), start.getOrigin());
    EXPECT_EQ(dynamic->getWorldTransform().getBasis(), start.getBasis());
    btTransform fromMotion;
    // Bullet reads a body's starting place from its motion state, so that has to hold the given
    // transform as well.
    dynamic->getMotionState()->getWorldTransform(fromMotion);
    EXPECT_EQ(fromMotion.getOrigin(), start.getOrigin());

    // Group 1 with mask -1 is Bullet's default for moving bodies and meets every group.
    EXPECT_EQ(dynamic->getBroadphaseHandle()->m_collisionFilterGroup, 1);
    EXPECT_EQ(dynamic->getBroadphaseHandle()->m_collisionFilterMask, -1);
    EXPECT_EQ(fixed->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    // -3 is every bit but 2, the static group itself, so static bodies are not paired with one
    // another.
    EXPECT_EQ(fixed->getBroadphaseHandle()->m_collisionFilterMask, -3);
}

TEST_F(BodyMakers, APlaneIgnoresTheEntitysRotationAndStaysHorizontalAtItsPosition) {
    // The caller hands over only the position of a tilted entity.
    TransformComponent* tilted = nullptr;
    Entity* entity = entities.createEntity();
    Matrix m;
    // The rotation fills the whole matrix, so the position is written after it.
    matrixRotationX(&m, 0.7f);
    m._41 = 2;
    m._42 = -1.5f;
    m._43 = 3;
    tilted = new TransformComponent(entity, m);
    entities.addComponent(tilted, entity);

    btRigidBody* plane = physics.createPlane(*tilted->getPosition());
    EXPECT_EQ(plane->getWorldTransform().getBasis(), btMatrix3x3::getIdentity());
    const btVector3& origin = plane->getWorldTransform().getOrigin();
    // Comparing two btVector3 also compares their fourth float. Rebuilding the origin from x, y
    // and z sets that to 0, as in the expected vector.
    EXPECT_EQ(btVector3(origin.x(), origin.y(), origin.z()), btVector3(2, -1.5f, 3));
    auto* shape = static_cast<btStaticPlaneShape*>(plane->getCollisionShape());
    ASSERT_EQ(shape->getShapeType(), STATIC_PLANE_PROXYTYPE);
    EXPECT_EQ(shape->getPlaneNormal(), btVector3(0, 1, 0));
    // With a constant of 0 the plane's height comes from the body's transform alone.
    EXPECT_EQ(shape->getPlaneConstant(), 0);
    EXPECT_TRUE(plane->isStaticObject());
    // Horizontal: a ray straight down far from the entity still meets it at its height.
    btCollisionWorld::ClosestRayResultCallback down(btVector3(40, 10, -30), btVector3(40, -10, -30));
    // A plane tilted by 0.7 radians about x would be about 33 * tan(0.7) = 28 units higher or
    // lower at z = -30, outside the ray's span from 10 to -10.
    physics.getWorld()->rayTest(down.m_rayFromWorld, down.m_rayToWorld, down);
    ASSERT_TRUE(down.hasHit());
    EXPECT_NEAR(down.m_hitPointWorld.y(), -1.5f, 1e-4f);
}

TEST_F(BodyMakers, ACharacterGetsACapsuleOfItsSizeOnAGhostInItsGroup) {
    struct Case {
        btVector3 size;
        float radius, height;
    };
    // The radius is the size's x and the height 0.8 of its y: 2 gives 1.6 and 0.9 gives 0.72. The
    // second case has different x and z, which shows that z plays no part in the radius.
    const Case cases[] = {{btVector3(0.5f, 2, 0.5f), 0.5f, 1.6f}, {btVector3(0.3f, 0.9f, 0.4f), 0.3f, 0.72f}};
    for (const Case& c : cases) {
        btTransform start(btQuaternion(btVector3(0, 1, 0), 1.1f), btVector3(1, 2, 3));
        // The offset of 9 on each axis is large enough that any use of it would show in the origin
        // compared below.
        btKinematicCharacterController* controller =
            physics.createCharacterController(start, btVector3(9, 9, 9), c.size, 8, -1, 70);
        btPairCachingGhostObject* ghost = controller->getGhostObject();
        auto* capsule = static_cast<btCapsuleShape*>(ghost->getCollisionShape());
        ASSERT_EQ(capsule->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
        EXPECT_EQ(capsule->getUpAxis(), 1);
        EXPECT_FLOAT_EQ(capsule->getRadius(), c.radius);
        // Bullet measures a capsule's height between the centres of its round ends. The first one
        // is therefore 1.6 + 2 * 0.5 = 2.6 tall overall.
        EXPECT_FLOAT_EQ(2 * capsule->getHalfHeight(), c.height);
        // The step height is the full y of the size, not the shortened capsule height.
        EXPECT_FLOAT_EQ(controller->getStepHeight(), c.size.y());
        EXPECT_EQ(controller->getUp(), btVector3(0, 1, 0));
        EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterGroup, 8);
        EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterMask, -1);
        // The character keeps the orientation it was made with: the offset is not used either.
        EXPECT_TRUE(ghost->getWorldTransform().getBasis() == start.getBasis());
        EXPECT_EQ(ghost->getWorldTransform().getOrigin(), start.getOrigin());
    }
}

TEST_F(BodyMakers, SwitchingABodyKinematicAndBackLeavesItStaticAndActive) {
    btRigidBody* body = physics.createBox(at(0, 3, 0), btVector3(0, 0, 0), btVector3(1, 1, 1), 4);
    // Gives the switch a velocity to wipe out; without it the zero expected below would prove
    // nothing.
    body->setLinearVelocity(btVector3(1, 2, 3));
    RigidbodyComponent component(nullptr, body);

    component.setKinematic(true);
    EXPECT_TRUE(body->isKinematicObject());
    EXPECT_TRUE(body->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    EXPECT_EQ(body->getLinearVelocity(), btVector3(0, 0, 0));
    // A body in this state does not fall asleep, however long it stands still.
    EXPECT_EQ(body->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_TRUE(physics.isInWorld(body));
    // Bullet chooses the default filter when a body is added to the world. With mass 4 this one
    // began in group 1, so the new group shows that its entry was renewed by the switch.
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 2) << "kinematic bodies take the static filter";
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, -3);

    component.setKinematic(false);
    // Switching back does not bring the dynamic body back, though it was made with mass 4: it ends
    // as a static one.
    EXPECT_TRUE(body->isStaticObject());
    EXPECT_FALSE(body->isKinematicObject());
    // Equality, not a bit test: the kinematic and no-contact-response flags must both be gone.
    EXPECT_EQ(body->getCollisionFlags(), btCollisionObject::CF_STATIC_OBJECT);
    EXPECT_TRUE(body->isActive());
    EXPECT_TRUE(physics.isInWorld(body));
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    // A static body is not moved by the world any more.
    btVector3 before = body->getWorldTransform().getOrigin();
    // A body still being simulated would sink at this speed over the ten steps.
    body->setLinearVelocity(btVector3(0, -5, 0));
    step(10);
    EXPECT_EQ(body->getWorldTransform().getOrigin(), before);
}

TEST_F(BodyMakers, ClearingTwiceLeavesAnEmptyWorldAndAnEmptyShapeList) {
    physics.createBox(at(0, 0, 0), btVector3(0, 1, 0), btVector3(1, 1, 1), 1);
    physics.createSphere(at(0, 0, 0), 1, btVector3(0, 0, 0), 0);
    physics.createPlane(btVector3(0, 0, 0));
    physics.createCharacterController(at(0, 2, 0), btVector3(0, 0, 0), btVector3(0.5f, 1, 0.5f), 8, -1, 1);
    EXPECT_EQ(objectsInWorld(), 4);
    // One shape is counted per object, although the offset box and the sphere are compounds that
    // hold a child shape.
    EXPECT_EQ(physics.shapeCount(), 4);
    // The second pass clears a world that is already empty, which must do no harm.
    for (int i = 0; i < 2; ++i) {
        physics.clear();
        EXPECT_FALSE(physics.rayTest(btVector3(0, 5, 0), btVector3(0, -5, 0), 0));
        EXPECT_EQ(objectsInWorld(), 0);
        EXPECT_EQ(physics.shapeCount(), 0);
    }
    // The world is still usable.
    physics.createPlane(btVector3(0, 0, 0));
    EXPECT_TRUE(physics.rayTest(btVector3(0, 1, 0), btVector3(0, -1, 0), 0));
}

TEST_F(BodyMakers, TheWalkDirectionEasesATenthOfTheWayPerAxis) {
    // Smoothing and resetting work on the two direction vectors, so neither an entity nor a
    // controller is needed.
    CharacterControllerComponent component(nullptr, nullptr);
    component.walkDirection.setValue(1, 0, 2);
    component.targetWalkDirection.setValue(0, 0, 2);
    // Each axis moves by a tenth of what is left: x goes from 1 towards 0 and reaches 0.9, while z
    // is already at its target and stays.
    component.smoothWalkDirection();
    EXPECT_FLOAT_EQ(component.walkDirection.x(), 0.9f);
    EXPECT_FLOAT_EQ(component.walkDirection.y(), 0);
    EXPECT_FLOAT_EQ(component.walkDirection.z(), 2);
    component.targetWalkDirection.setValue(-1, 1, 2);
    component.smoothWalkDirection();
    // The distance left is -1 - 0.9 = -1.9, and a tenth of it brings x to 0.71.
    EXPECT_FLOAT_EQ(component.walkDirection.x(), 0.9f - 0.19f);
    EXPECT_FLOAT_EQ(component.walkDirection.y(), 0.1f);
    component.reset();
    EXPECT_EQ(component.walkDirection, btVector3(0, 0, 0));
    // The target is cleared as well; otherwise the next smoothing would set the character moving
    // again.
    EXPECT_EQ(component.targetWalkDirection, btVector3(0, 0, 0));
}
