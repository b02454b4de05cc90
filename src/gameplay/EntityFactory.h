#pragma once
// Builds the entity kinds the program makes in code rather than from the level file. Each
// operation creates one new entity through the entity manager, names and tags it where the
// kind has a name or tag, and files its components in a fixed order; the entity manager owns
// the entity from then on, and it is destroyed with the level. The factory holds no state.
//
// The cameras, shadow volumes, particle effects and lights are made in EntityFactory.cpp; the
// characters (crow, guard, goddess) and the cinematic sequences in EntityFactoryCharacters.cpp.
// A mesh or texture that does not load leaves the model without it.
#include "platform/math/Vectors.h"

class Entity;
class ModelComponent;
class TransformComponent;
struct Matrix;

class EntityFactory {
public:
    static EntityFactory& getInstance();

    // A camera entity: default name and tag, no transform, one CameraComponent looking from eye
    // to target with the field of view in degrees; controller kind 1 third-person, 2 free
    // debug, 3 none (Camera::ControllerKind).
    Entity* createCamera(int controllerKind, const Vector3* eye, const Vector3* target, float fovDegrees, float aspect,
                         float nearPlane, float farPlane);

    // A shadow volume at the position: a transform there and a growing ShadowComponent of
    // radius 0 with the surface's normal and the creation number.
    Entity* createShadow(const Vector3& position, const Vector3& surfaceNormal, int id);
    // A particle effect of the kind at the position, bound to the source model's character when
    // one is given; the kind gives a and b their meaning.
    Entity* createParticleEffect(const Vector3& position, int kind, ModelComponent* source, const Vector3& a,
                                 const Vector3& b);
    // The level's moon: a directional light shining along direction, with an orthographic
    // projection of the screen's size.
    Entity* createDirectionalLight(const Vector3& direction, const Vector4& colour, float intensity);
    // A point light at the position (x, y, z), flickering or steady.
    Entity* createPointLight(const Vector4& position, const Vector4& colour, float intensity, float radius,
                             bool flicker);
    // A soft dark spot at the position under parent's transform, moving with it.
    Entity* createBlobLight(const Vector3& position, TransformComponent* parent, float radius);

    // The crow the player summons: "crow" (registered), tagged "CROW", the character "raven"
    // with its tree. The World keeps it inactive until it is summoned.
    Entity* createCrow();
    // A guard at the spawn matrix (a transform's local matrix): "xu" + its id (not registered),
    // tagged "ENEMY", the character "xu" on a kinematic character that carries it, and a
    // gatekeeper's tree posted at the spawn point, facing along the spawn's front axis.
    Entity* createEnemy(const Matrix& spawn);
    // The goddess beside her bird form "goddess_crow" of the level, which is raised 0.8 along its
    // own up axis: "goddess" (registered, inactive) with her character, and "goddess_bt"
    // (registered) with her tree. Without "goddess_crow" nothing is made.
    void createGoddess();
    // A cinematic sequence's entity, tagged "CINE_SEQ", holding the tree of sequence 1 to 10 or
    // 52; any other kind leaves the tagged entity without components.
    void createCinematicSequence(int kind);

private:
    EntityFactory() = default;
};
