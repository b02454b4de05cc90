/*
 * Computes a model's world matrix, then derives from it the axis-aligned world box for the frustum
 * test and the position for distance tests, writing to the result step by step, so it is complete
 * only when true is returned.
 */
#include "graphics/render/ModelPlacement.h"

#include <cmath>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/math/BulletConversions.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"

bool placeModel(Entity* entity, const ModelComponent& model, ModelPlacement& out) {
    const CMesh* mesh = model.getMesh();
    if (!mesh) return false;
    auto* transform = EntityManager::getInstance().getComponent<TransformComponent>(entity);
    if (transform) {
        Matrix* world = transform->getWorldMatrix();
        if (!world) return false;
        out.world = btTransformToD3DXMatrix(*reinterpret_cast<const btTransform*>(world));
    } else {
        matrixIdentity(&out.world);
    }
    const Matrix& M = out.world;
    vec3TransformCoord(&out.box.centre, &mesh->boundsCentre, &M);
    const Vector3& h = mesh->boundsHalfExtents;
    // Absolute values keep the box around the turned bounds: half extents (2, 1, 1) turned a
    // quarter about z become (1, 2, 1).
    out.box.halfExtents = Vector3(std::fabs(M._11) * h.x + std::fabs(M._21) * h.y + std::fabs(M._31) * h.z,
                                  std::fabs(M._12) * h.x + std::fabs(M._22) * h.y + std::fabs(M._32) * h.z,
                                  std::fabs(M._13) * h.x + std::fabs(M._23) * h.y + std::fabs(M._33) * h.z);
    out.position = Vector3(M._41, M._42, M._43);
    return true;
}
