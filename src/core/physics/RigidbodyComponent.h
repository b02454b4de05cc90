#pragma once
// Carries one of PhysicsSystem's rigid bodies on an entity. When the component goes, its body
// leaves the world with it (a destroyed entity must not stay behind as an invisible collider).
#include <btBulletDynamicsCommon.h>

#include "core/entity/Component.h"

class RigidbodyComponent : public Component {
public:
    static constexpr const char* typeName = "RigidbodyComponent";
    const char* getTypeName() const override { return typeName; }

    RigidbodyComponent(Entity* owner, btRigidBody* body);
    // Hands the body back to PhysicsSystem, which takes it out of the world and frees it (an
    // owner's transform that shares the body's storage gets its own copy first) and forgets
    // the component, with or without a body.
    ~RigidbodyComponent() override;

    // On: kinematic, no contact response, at rest and never deactivated. Off: a static body,
    // at rest and active. The body is taken out of the world and put back with the default
    // filter of its new kind.
    void setKinematic(bool on);

    // The body, owned by PhysicsSystem; null once a clear has freed it.
    btRigidBody* body;

private:
    friend class PhysicsSystem;
    // Whether PhysicsSystem still knows the component: from construction to its release or
    // the next clear. A component it has forgotten does not call it again.
    bool registered_ = false;
};
