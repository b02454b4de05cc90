#pragma once
// Carries one of PhysicsSystem's kinematic characters on an entity, with the walk direction
// handed to it and the direction that walk eases toward. When the component goes, its ghost
// and controller leave the world with it.
#include <btBulletDynamicsCommon.h>

#include "core/entity/Component.h"

class btKinematicCharacterController;

class CharacterControllerComponent : public Component {
public:
    static constexpr const char* typeName = "CharacterControllerComponent";
    const char* getTypeName() const override { return typeName; }

    // Both directions start at zero.
    CharacterControllerComponent(Entity* owner, btKinematicCharacterController* controller);
    // Hands the character back to PhysicsSystem, which takes it out of the world and frees it,
    // and forgets the component, with or without a character.
    ~CharacterControllerComponent() override;

    // Both directions back to zero.
    void reset() override;

    // The ghost object back into the world (characters' group, every mask), then the
    // controller as an action. A character already in the world stays as it is.
    void addToWorld();
    // The ghost object out of the world, then the action.
    void removeFromWorld();
    // Each of x, y and z moves a tenth of the way from the walk direction to the target.
    void smoothWalkDirection();

    // Owned by PhysicsSystem; null once a clear has freed it.
    btKinematicCharacterController* controller;
    btVector3 walkDirection{0, 0, 0};
    btVector3 targetWalkDirection{0, 0, 0};

private:
    friend class PhysicsSystem;
    // Whether PhysicsSystem still knows the component: from construction to its release or
    // the next clear. A component it has forgotten does not call it again.
    bool registered_ = false;
};
