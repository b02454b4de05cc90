/*
 * Builds the collision object of an entity from its "physics" attributes and ties the two
 * together. addPhysicsBody() checks the transform, the player's data and the mesh in that order,
 * measures the shape, creates the object, adds the component that holds it and, for shapes that
 * move the entity, makes the transform share the object's matrix through carry().
 * setCollisionType() and setFootstepSurface() look that rigid body up again, so they have an
 * effect only once the body exists.
 */
#include "core/scene/PhysicsElement.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/scene/BodyMeshRequirement.h"
#include "core/scene/PlayerSetUp.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "platform/math/Matrix.h"

namespace {

// Level characters fall at 9 units per second squared and climb no steps of their own.
constexpr float characterGravity = 9.0f;
constexpr float characterStepHeight = 0.001f;

// `present` tells a missing attribute from one that is there but empty, since both return an empty
// text. Only a missing shape makes the scenery mesh; an empty one counts as an unknown shape.
std::string attribute(const std::map<std::string, std::string>& attributes, const char* name, bool* present = nullptr) {
    auto found = attributes.find(name);
    if (present) *present = found != attributes.end();
    return found != attributes.end() ? found->second : std::string();
}

btVector3 toVector(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// The entity's matrix is the object's own transform from now on.
void carry(TransformComponent* transform, btCollisionObject* object) { transform->shareStorage(object->getWorldTransform()); }

void addBody(Entity* entity, btRigidBody* body) {
    EntityManager::getInstance().addComponent(new RigidbodyComponent(entity, body), entity);
}

void addCharacter(Entity* entity, TransformComponent* transform, const btTransform& start, const CMesh& mesh,
                  float mass) {
    EntityManager& entities = EntityManager::getInstance();
    // The mask of -1 has every bit set, so the character's own mask rules out no group.
    btKinematicCharacterController* controller = PhysicsSystem::getInstance().createCharacterController(
        start, toVector(mesh.boundsCentre), toVector(mesh.boundsHalfExtents), PhysicsSystem::characterGroup, -1, mass);
    PhysicsSystem::setCharacterGravity(controller, characterGravity, characterStepHeight);
    entities.addComponent(new CharacterControllerComponent(entity, controller), entity);
    // Bullet's kinematic controller moves its ghost object, so sharing that object's transform
    // makes the entity follow the character.
    carry(transform, controller->getGhostObject());
    // The character set-up: the level's player is known from here on.
    if (entity->tag == "PLAYER") setUpPlayer(entity);
    // Every character casts a soft dark spot a unit below its middle, and carries it along.
    EntityFactory::getInstance().createBlobLight(Vector3(0, -1, 0), transform, 0.5f);
}

}  // namespace

void addPhysicsBody(Entity* entity, const std::map<std::string, std::string>& attributes) {
    if (!entity) return;
    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    bool hasShape = false, hasStatic = false;
    std::string shape = attribute(attributes, "shape", &hasShape);
    std::string staticText = attribute(attributes, "static", &hasStatic);

    TransformComponent* transform = entities.getComponent<TransformComponent>(entity);
    if (!transform) {
        debugPrintf("physics of %s: the entity has no transform; no body made\n", entity->name.c_str());
        return;
    }
    // A player whose character lost its skeleton or body, or whose placement was refused, ends
    // the program here, naming the file.
    if (hasShape && shape == "CHARACTER" && entity->tag == "PLAYER") {
        // Both checks come before the mesh test below, so a player with damaged data ends the
        // program with its own message instead of being skipped for want of a mesh. The character
        // goes first: if both have failed, its file is the one named.
        requirePlayerCharacter(entity);
        requirePlayerPlacement(entity);
    }
    ModelComponent* model = entities.getComponent<ModelComponent>(entity);
    CMesh* mesh = model ? model->getMesh() : nullptr;
    // Every shape but the plane is measured from the mesh; an unknown shape makes nothing.
    bool measured = !hasShape || shape == "CONVEX_MESH" || shape == "CONCAVE_MESH" || shape == "BOX" ||
                    shape == "SPHERE" || shape == "CAPSULE" || shape == "CHARACTER";
    if (measured && !mesh) {
        // A mesh the level names whose file is damaged ends the program here.
        requireBodyMesh(entity, model);
        // Reached when requireBodyMesh() returns, that is when the lack of a mesh does not end the
        // program. The wording tells an entity without a model from one whose model has no mesh.
        debugPrintf("physics of %s: the entity has no %s to measure its shape from; no body made\n",
                    entity->name.c_str(), model ? "mesh" : "model");
        return;
    }

    // The mesh can be null only for a plane or an unknown shape, which use neither value. Every
    // branch below that dereferences the mesh or the model belongs to a measured shape, and those
    // have returned above without one.
    btVector3 centre = mesh ? toVector(mesh->boundsCentre) : btVector3(0, 0, 0);
    btVector3 half = mesh ? toVector(mesh->boundsHalfExtents) : btVector3(0, 0, 0);
    // Half extents of (1, 2, 2) give a mass of 3. The mass is 0, which Bullet takes as a body that
    // does not move, when "static" is missing or "true", or when there is no model.
    float mass = hasStatic && staticText != "true" && model ? half.length() : 0.0f;
    // A copy of the placement, taken before carry() replaces the transform's storage with that of
    // the new object.
    const btTransform start = transform->localAsPhysicsTransform();

    if (!hasShape) {
        // The level's fixed scenery: the entity keeps its own matrix.
        addBody(entity, physics.createStaticTriangleMesh(start, *mesh, 0.0f));
    } else if (shape == "CONVEX_MESH" || shape == "CONCAVE_MESH") {
        // The triangle mesh gets a mass of 0 whatever "static" says; only the convex hull uses the
        // computed one.
        btRigidBody* body = shape == "CONVEX_MESH" ? physics.createConvexHull(start, *mesh, mass)
                                                   : physics.createStaticTriangleMesh(start, *mesh, 0.0f);
        addBody(entity, body);
        // Only the two mesh shapes reset the model's offset to the identity; the other shapes
        // leave it as it was.
        auto* offset = new Matrix;
        matrixIdentity(offset);
        model->setOffsetMatrix(offset);
        carry(transform, body);
    } else if (shape == "PLANE") {
        // Only the position is handed over. After carry() the entity's matrix is the plane's own,
        // so a rotation given in the level does not stay on the entity.
        btRigidBody* body = physics.createPlane(start.getOrigin());
        addBody(entity, body);
        carry(transform, body);
    } else if (shape == "BOX" || shape == "SPHERE" || shape == "CAPSULE") {
        // The sphere gets half the diagonal of the bounds, so it encloses the whole box: half
        // extents of (1, 2, 2) give 3. The capsule is sized from x and y alone, so a mesh deeper
        // along z does not widen it.
        btRigidBody* body = shape == "BOX"      ? physics.createBox(start, centre, half, mass)
                            : shape == "SPHERE" ? physics.createSphere(start, half.length(), centre, mass)
                                                : physics.createCapsule(start, half.x(), half.y(), centre, mass);
        addBody(entity, body);
        carry(transform, body);
    } else if (shape == "CHARACTER") {
        addCharacter(entity, transform, start, *mesh, mass);
    }

    // The component is looked up again because the branches above do not keep it. A character gets
    // a controller and no rigid body here, so "kinematic" does not act on its controller.
    if (attribute(attributes, "kinematic") == "true")
        if (RigidbodyComponent* rigidbody = entities.getComponent<RigidbodyComponent>(entity)) rigidbody->setKinematic(true);
}

void setCollisionType(Entity* entity, const std::string& text) {
    RigidbodyComponent* rigidbody = entity ? EntityManager::getInstance().getComponent<RigidbodyComponent>(entity) : nullptr;
    // Bullet gives a body its broadphase handle when it is added to a world; without one there is
    // no filter to change.
    btBroadphaseProxy* entry = rigidbody && rigidbody->body ? rigidbody->body->getBroadphaseHandle() : nullptr;
    if (!entry) return;
    // All bits are set, so this body accepts every group. Bullet's default filter asks both sides,
    // so the other body's mask can still refuse the pair.
    entry->m_collisionFilterMask = -1;
    if (text == "VISIBLE_GEOM")
        entry->m_collisionFilterGroup = PhysicsSystem::visibleGeometryGroup;
    else if (text == "INVISIBLE_GEOM")
        entry->m_collisionFilterGroup = PhysicsSystem::invisibleGeometryGroup;
    else if (text == "FORBIDDEN")
        entry->m_collisionFilterGroup = PhysicsSystem::forbiddenGroup;
}

void setFootstepSurface(Entity* entity, const std::string& text) {
    RigidbodyComponent* rigidbody = entity ? EntityManager::getInstance().getComponent<RigidbodyComponent>(entity) : nullptr;
    // The surface is registered under the body itself, not under the entity or its name.
    if (rigidbody && rigidbody->body) SoundSystem::getInstance().setFootstepSound(rigidbody->body, text);
}
