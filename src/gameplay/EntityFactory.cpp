#include "gameplay/EntityFactory.h"

#include "core/entity/EntityManager.h"
#include "graphics/camera/CameraComponent.h"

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
