#pragma once
// Builds the entity kinds the program makes in code rather than from the level file. Each
// operation creates one new entity through the entity manager, names and tags it where the
// kind has a name or tag, and files its components in a fixed order; the entity manager owns
// the entity from then on, and it is destroyed with the level. The factory holds no state.
//
// The cameras come first; the other kinds (cinematic sequences, crow, goddess, guard, shadow
// volumes, particle effects, lights) join as their components exist.
#include "platform/math/Vectors.h"

class Entity;

class EntityFactory {
public:
    static EntityFactory& getInstance();

    // A camera entity: default name and tag, no transform, one CameraComponent looking from eye
    // to target with the field of view in degrees; controller kind 1 third-person, 2 free
    // debug, 3 none (Camera::ControllerKind).
    Entity* createCamera(int controllerKind, const Vector3* eye, const Vector3* target, float fovDegrees, float aspect,
                         float nearPlane, float farPlane);

private:
    EntityFactory() = default;
};
