#include "core/physics/RigidbodyComponent.h"

#include "core/physics/PhysicsSystem.h"

RigidbodyComponent::RigidbodyComponent(Entity* owner, btRigidBody* body) : Component(owner), body(body) {
    PhysicsSystem::getInstance().registerComponent(this);
}

RigidbodyComponent::~RigidbodyComponent() {
    // Also without a body: a clear must not find the component after it is gone. After a
    // clear the physics system has forgotten it and is not touched again, which also keeps
    // components destroyed at exit away from a system destroyed before them.
    if (registered_) PhysicsSystem::getInstance().releaseBody(this);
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
