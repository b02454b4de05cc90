/*
 * Steps the animation components of active entities, holding back props tagged "ANIMATED" that
 * fail a visibility test. The test carries the mesh bounds into the world as an axis-aligned box,
 * checks it against the camera's frustum planes, then compares its apparent size with the field of
 * view. A skipped prop receives no time at all, so it later resumes from the pose it stopped in.
 */
#include "graphics/character/AnimationSystem.h"

#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/BulletConversions.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "platform/math/VectorTransforms.h"

AnimationSystem& AnimationSystem::getInstance() {
    static AnimationSystem system;
    return system;
}

void AnimationSystem::update(float dt) {
    for (auto [entity, animation] : EntityManager::getInstance().getComponents<AnimationComponent>()) {
        if (!entity->active || !animation->enabled) continue;
        if (entity->tag == "ANIMATED" && !isVisible(entity)) continue;
        animation->updateAnimation(dt, false);
    }
}

bool AnimationSystem::isVisible(Entity* entity) const {
    const Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    EntityManager& entities = EntityManager::getInstance();
    auto* model = entities.getComponent<ModelComponent>(entity);
    auto* transform = entities.getComponent<TransformComponent>(entity);
    const CMesh* mesh = model ? model->getMesh() : nullptr;
    if (!camera || !mesh || !transform) return true;

    Matrix m = btTransformToD3DXMatrix(transform->localAsPhysicsTransform());
    Vector3 centre;
    vec3TransformCoord(&centre, &mesh->boundsCentre, &m);
    const Vector3& h = mesh->boundsHalfExtents;
    // Absolute values keep the box large enough for any rotation: half extents (2, 1, 1) turned 90
    // degrees about z become (1, 2, 1).
    Vector3 e(std::fabs(m._11) * h.x + std::fabs(m._21) * h.y + std::fabs(m._31) * h.z,
              std::fabs(m._12) * h.x + std::fabs(m._22) * h.y + std::fabs(m._32) * h.z,
              std::fabs(m._13) * h.x + std::fabs(m._23) * h.y + std::fabs(m._33) * h.z);
    for (const Plane& p : camera->frustum.planes) {
        // This is the signed distance of the box corner farthest along the plane's normal. Below
        // zero the whole box lies behind the plane; a box that straddles it still passes.
        float reach = p.a * centre.x + p.b * centre.y + p.c * centre.z + p.d + std::fabs(p.a) * e.x +
                      std::fabs(p.b) * e.y + std::fabs(p.c) * e.z;
        if (reach < 0.0f) return false;
    }
    Vector3 position(m._41, m._42, m._43);
    Vector3 toEye = Vector3(camera->eye.x, camera->eye.y, camera->eye.z) - position;
    float distance = vec3Length(&toEye);
    // Distance runs from the eye to the entity's origin, not to the box centre. With fov 0.8 the
    // limit is 0.016: a half diagonal of 1 passes at distance 50 (0.02) and fails at 100 (0.01).
    return std::atan(vec3Length(&e) / distance) >= camera->fov / 50.0f;
}
