/*
 * Assembles entities from components allocated here and handed to the entity manager. The lights,
 * shadows and particle effects start from a shared helper that files a transform at a position,
 * then add the one component that makes them what they are; a camera goes without a transform. The
 * guard is the long case: its model, animation, physics character and behaviour depend on one
 * another, so the order of its steps matters.
 */
#include "gameplay/EntityFactory.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/Application.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"
#include "platform/math/Projections.h"

namespace {

// A new entity with a transform at the position (identity rotation).
Entity* entityAt(float x, float y, float z, TransformComponent** transformOut = nullptr) {
    // The transform is filed before the entity is returned, so a caller's own component comes
    // after it. transformOut serves callers that go on to change the transform, such as parenting
    // it.
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    Matrix placement;
    matrixTranslation(&placement, x, y, z);
    auto* transform = new TransformComponent(entity, placement);
    entities.addComponent(transform, entity);
    if (transformOut) *transformOut = transform;
    return entity;
}

// The guard's bounds: two corners, minimum and maximum.
const char* const enemyBounds = "-0.581745 -0.00498399 0.507839 0.409982 1.52444 -0.800522";

// The bounds' centre and half extents. The corners' z run from high to low: the half extent is
// the size of each span, whatever its sign, so the guard's capsule and culling box are real ones.
void readEnemyBounds(btVector3& centre, btVector3& halfExtents) {
    // Worked through, y gives centre (-0.00498 + 1.52444) / 2 = 0.7597 and half extent 0.7647. In
    // z the difference is -1.3084, which fabs turns into a half extent of 0.6542.
    float c1[3], c2[3];
    std::sscanf(enemyBounds, "%f %f %f %f %f %f ", &c1[0], &c1[1], &c1[2], &c2[0], &c2[1], &c2[2]);
    for (int i = 0; i < 3; ++i) {
        centre[i] = (c1[i] + c2[i]) / 2;
        halfExtents[i] = std::fabs(c2[i] - c1[i]) / 2;
    }
}

}  // namespace

EntityFactory& EntityFactory::getInstance() {
    static EntityFactory factory;
    return factory;
}

Entity* EntityFactory::createCamera(int controllerKind, const Vector3* eye, const Vector3* target, float fovDegrees,
                                    float aspect, float nearPlane, float farPlane) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    // A null eye or target falls back to a fixed point: with both null the camera stands at z 10
    // and looks toward z 1, down the negative z axis.
    const Vector4 from = eye ? Vector4(*eye, 0) : Vector4(0, 0, 10, 0);
    const Vector4 to = target ? Vector4(*target, 0) : Vector4(0, 0, 1, 0);
    entities.addComponent(new CameraComponent(entity, controllerKind, from, to, fovDegrees, aspect, nearPlane, farPlane),
                          entity);
    return entity;
}

Entity* EntityFactory::createEnemy(const Matrix& spawn) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    // The id exists once createEntity has returned, and it keeps the names of several guards
    // apart.
    entity->name = "xu" + std::to_string(entity->id);
    entity->tag = "ENEMY";
    auto* transform = new TransformComponent(entity, spawn);
    entities.addComponent(transform, entity);

    auto* model = new ModelComponent(entity);
    entities.addComponent(model, entity);
    auto* animation = new AnimationComponent(entity, "xu");
    entities.addComponent(animation, entity);
    // The animation is constructed before this because the model takes its character from it.
    model->setCharacter(animation->getCharacter());
    CMesh* mesh = MeshCache::getInstance().getMesh("xu");
    model->setMesh(mesh);
    TextureManager& textures = TextureManager::getInstance();
    auto* material = new Material;
    material->technique = "tech_skin";
    // Both diffuse slots start on the same texture; diffuse2 and diffuse3 hold the alternatives.
    material->diffuse = material->currentDiffuse = textures.getTexture("xu_d_2");
    material->diffuse2 = textures.getTexture("xu_d_1");
    material->diffuse3 = textures.getTexture("xu_d_0");
    material->normalmap = textures.getTexture("enemic_n");
    model->addMaterial(material);

    btVector3 centre, half;
    readEnemyBounds(centre, half);
    // The mesh comes from the cache, so these bounds apply to whatever else draws "xu". Every
    // guard made here writes the same values, so repeating it changes nothing. Without a mesh the
    // guard still gets its physics and behaviour.
    if (mesh)
        for (int i = 0; i < 3; ++i) {
            mesh->boundsCentre[i] = centre[i];
            mesh->boundsHalfExtents[i] = half[i];
        }
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    // Starts from the transform's current placement, so this has to come before the storage is
    // shared below.
    btKinematicCharacterController* controller = physics.createCharacterController(
        transform->localAsPhysicsTransform(), centre, half, PhysicsSystem::characterGroup, -1, 0.0f);
    PhysicsSystem::setCharacterGravity(controller, 9.0f, 0.001f);
    entities.addComponent(new CharacterControllerComponent(entity, controller), entity);
    // From here the entity's transform lives in the ghost object's world transform: when the
    // controller moves the ghost, the entity moves with it. The ghost object must therefore stay
    // alive as long as the transform is used.
    transform->shareStorage(controller->getGhostObject()->getWorldTransform());
    auto* offset = new Matrix;
    matrixIdentity(offset);
    // The physics origin is at the middle of the body while the model stands on its feet, so the
    // model is drawn half a height lower, at y -0.7647. Without this it would float above the
    // ground.
    offset->_42 = -half.y();
    model->setOffsetMatrix(offset);

    auto* behaviour = new BTComponent(entity, BTComponent::Gatekeeper);
    entities.addComponent(behaviour, entity);
    // Uses the spawn matrix rather than the transform, which by now belongs to the physics
    // character. The behaviour has to exist first, as the post is stored through it.
    postGatekeeperAtSpawn(behaviour, spawn);
    return entity;
}

// The normal goes to the component alone; the transform keeps its identity rotation.
Entity* EntityFactory::createShadow(const Vector3& position, const Vector3& surfaceNormal, int id) {
    Entity* entity = entityAt(position.x, position.y, position.z);
    EntityManager::getInstance().addComponent(new ShadowComponent(entity, surfaceNormal, id), entity);
    return entity;
}

Entity* EntityFactory::createParticleEffect(const Vector3& position, int kind, ModelComponent* source,
                                            const Vector3& a, const Vector3& b) {
    Entity* entity = entityAt(position.x, position.y, position.z);
    EntityManager::getInstance().addComponent(new ParticleEffectComponent(entity, kind, source, a, b), entity);
    return entity;
}

// The entity sits at the origin because the light is described by its direction, which is stored
// as given, without normalising.
Entity* EntityFactory::createDirectionalLight(const Vector3& direction, const Vector4& colour, float intensity) {
    Entity* entity = entityAt(0, 0, 0);
    auto* light = new LightComponent(entity, LightComponent::Directional, colour, intensity);
    light->direction = direction;
    // The size is read once, at creation, and covers depths 1 to 1000.
    matrixOrthoLH(&light->projection, float(application.width), float(application.height), 1.0f, 1000.0f);
    EntityManager::getInstance().addComponent(light, entity);
    return entity;
}

Entity* EntityFactory::createPointLight(const Vector4& position, const Vector4& colour, float intensity, float radius,
                                        bool flicker) {
    // Only x, y and z of the position are used; its w is ignored.
    Entity* entity = entityAt(position.x, position.y, position.z);
    auto* light = new LightComponent(entity, LightComponent::Point, colour, intensity);
    light->setRadius(radius);
    light->flicker = flicker;
    EntityManager::getInstance().addComponent(light, entity);
    return entity;
}

// Colour and intensity are fixed here, so callers choose just the place, the parent and the
// radius. The transform is created on its own first and then attached to the parent.
Entity* EntityFactory::createBlobLight(const Vector3& position, TransformComponent* parent, float radius) {
    TransformComponent* transform = nullptr;
    Entity* entity = entityAt(position.x, position.y, position.z, &transform);
    transform->setParent(parent);
    auto* light = new LightComponent(entity, LightComponent::Blob, Vector4(0.0125f, 0.025f, 0.0325f, 1.0f), 1.0f);
    light->setRadius(radius);
    EntityManager::getInstance().addComponent(light, entity);
    return entity;
}
