#include "gameplay/EntityFactory.h"

#include "core/Application.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "platform/math/Projections.h"

namespace {

// A new entity with a transform at the position (identity rotation).
Entity* entityAt(float x, float y, float z, TransformComponent** transformOut = nullptr) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    Matrix placement;
    matrixTranslation(&placement, x, y, z);
    auto* transform = new TransformComponent(entity, placement);
    entities.addComponent(transform, entity);
    if (transformOut) *transformOut = transform;
    return entity;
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
    const Vector4 from = eye ? Vector4(*eye, 0) : Vector4(0, 0, 10, 0);
    const Vector4 to = target ? Vector4(*target, 0) : Vector4(0, 0, 1, 0);
    entities.addComponent(new CameraComponent(entity, controllerKind, from, to, fovDegrees, aspect, nearPlane, farPlane),
                          entity);
    return entity;
}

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

Entity* EntityFactory::createDirectionalLight(const Vector3& direction, const Vector4& colour, float intensity) {
    Entity* entity = entityAt(0, 0, 0);
    auto* light = new LightComponent(entity, LightComponent::Directional, colour, intensity);
    light->direction = direction;
    matrixOrthoLH(&light->projection, float(application.width), float(application.height), 1.0f, 1000.0f);
    EntityManager::getInstance().addComponent(light, entity);
    return entity;
}

Entity* EntityFactory::createPointLight(const Vector4& position, const Vector4& colour, float intensity, float radius,
                                        bool flicker) {
    Entity* entity = entityAt(position.x, position.y, position.z);
    auto* light = new LightComponent(entity, LightComponent::Point, colour, intensity);
    light->setRadius(radius);
    light->flicker = flicker;
    EntityManager::getInstance().addComponent(light, entity);
    return entity;
}

Entity* EntityFactory::createBlobLight(const Vector3& position, TransformComponent* parent, float radius) {
    TransformComponent* transform = nullptr;
    Entity* entity = entityAt(position.x, position.y, position.z, &transform);
    transform->setParent(parent);
    auto* light = new LightComponent(entity, LightComponent::Blob, Vector4(0.0125f, 0.025f, 0.0325f, 1.0f), 1.0f);
    light->setRadius(radius);
    EntityManager::getInstance().addComponent(light, entity);
    return entity;
}
