#include "core/physics/RigidbodyComponent.h"

#include "core/physics/PhysicsSystem.h"

RigidbodyComponent::RigidbodyComponent(Entity* owner, btRigidBody* body) : Component(owner), body(body) {
    PhysicsSystem::getInstance().registerComponent(this);
}

RigidbodyComponent::~RigidbodyComponent() {
    // After a clear the body is gone and the physics system is not touched again, which also
    // keeps components destroyed at exit away from a system destroyed before them.
    if (body) PhysicsSystem::getInstance().releaseBody(this);
}

void RigidbodyComponent::setKinematic(bool on) {
    if (!body) return;
    btDiscreteDynamicsWorld* world = PhysicsSystem::getInstance().getWorld();
    world->removeRigidBody(body);
    if (on) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        body->updateInertiaTensor();
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(WANTS_DEACTIVATION);
    }
    world->addRigidBody(body);
    if (!on) body->activate(true);
}
