/*
 * Takes a model's triangles into world space and sorts them by how their normals lie. One walk
 * over the mesh serves both the floor faces and the side faces, each passing it a callback that
 * keeps what it wants. Floor faces are worked out once, at construction, so the height queries
 * after it no longer look at the entity, and a model that moves needs a new set. Apart from that,
 * a scoped object clears the materials' lightmaps and puts them back.
 */
#include "support/MoonlitGround.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/entity/EntityManager.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "platform/math/VectorTransforms.h"

// The body's middle goes standingHeight over the ground and the feet feetBelowPosition under that,
// so the result lies at groundY only if the two are equal.
btVector3 feetStandingAt(float x, float groundY, float z) {
    return btVector3(x, groundY + standingHeight - ShadowActionsComponent::feetBelowPosition, z);
}

namespace {

// Calls `each` with the corners of every triangle of the mesh group (every group when `wanted`
// is negative), its group and its normal (the mean of its corners' normals, of unit length),
// placed in the world as the model is drawn; triangles without a normal are left out.
template <typename Each>
void forEachTriangle(Entity* entity, int wanted, Each each) {
    auto* model = entity ? EntityManager::getInstance().getComponent<ModelComponent>(entity) : nullptr;
    ModelPlacement placement;
    // Without an entity, a model or a placement nothing is visited, so callers end up with no
    // faces.
    if (!model || !placeModel(entity, *model, placement)) return;
    const CMesh& mesh = *model->getMesh();
    const MeshHeader& header = mesh.getHeader();
    // The walk below takes each three indices as a triangle of their own, so other primitive types
    // are passed over.
    if (!mesh.getVertexData() || !mesh.getIndexData() || header.primitiveType != 4) return;
    const uint32_t indexBytes = meshIndexBytes(header);
    auto vertex = [&](uint32_t at, Vector3& position, Vector3& normal) {
        // Zeroed first, as an index narrower than four bytes fills only the low bytes (on a
        // little-endian machine).
        uint32_t index = 0;
        std::memcpy(&index, mesh.getIndexData() + size_t(at) * indexBytes, indexBytes);
        // An index past the vertex count keeps these zeros, and so adds nothing to the triangle's
        // normal.
        float floats[6] = {};
        if (index < header.vertexCount)
            std::memcpy(floats, mesh.getVertexData() + size_t(index) * header.stride, sizeof floats);
        const Vector3 p(floats[0], floats[1], floats[2]), n(floats[3], floats[4], floats[5]);
        vec3TransformCoord(&position, &p, &placement.world);
        vec3TransformNormal(&normal, &n, &placement.world);
    };
    for (size_t g = 0; g < mesh.getGroups().size(); ++g) {
        if (wanted >= 0 && size_t(wanted) != g) continue;
        const MeshGroup& group = mesh.getGroups()[g];
        // Leftover indices that make no whole triangle are dropped: 8 indices give two triangles.
        for (uint32_t i = 0; i + 3 <= group.indexCount; i += 3) {
            btVector3 corner[3];
            Vector3 sum(0, 0, 0);
            for (int k = 0; k < 3; ++k) {
                Vector3 position, normal;
                vertex(group.firstIndex + i + uint32_t(k), position, normal);
                corner[k] = btVector3(position.x, position.y, position.z);
                sum += normal;
            }
            // Normals that cancel out have no direction to scale to unit length.
            if (vec3LengthSq(&sum) <= 0.0f) continue;
            vec3Normalize(&sum, &sum);
            each(corner, int(g), btVector3(sum.x, sum.y, sum.z));
        }
    }
}

}  // namespace

FloorFaces::FloorFaces(Entity* entity, int wanted) {
    forEachTriangle(entity, wanted, [&](const btVector3* corner, int group, const btVector3& normal) {
        if (normal.y() <= ShadowActionsComponent::floorNormalY) return;
        Triangle t;
        t.group = group;
        for (int k = 0; k < 3; ++k) t.corner[k] = corner[k];
        // The box over x and z lets highestOver pass over most far triangles before the costlier
        // weights.
        t.lo[0] = std::min({t.corner[0].x(), t.corner[1].x(), t.corner[2].x()});
        t.hi[0] = std::max({t.corner[0].x(), t.corner[1].x(), t.corner[2].x()});
        t.lo[1] = std::min({t.corner[0].z(), t.corner[1].z(), t.corner[2].z()});
        t.hi[1] = std::max({t.corner[0].z(), t.corner[1].z(), t.corner[2].z()});
        triangles.push_back(t);
    });
}

std::vector<SideFace> sideFacesOf(Entity* entity, int group) {
    std::vector<SideFace> faces;
    forEachTriangle(entity, group, [&](const btVector3* corner, int, const btVector3& normal) {
        // The sign of y doesn't matter, so faces leaning slightly up or down both count.
        if (std::abs(normal.y()) < 0.1f) faces.push_back({(corner[0] + corner[1] + corner[2]) / 3.0f, normal});
    });
    return faces;
}

bool FloorFaces::highestOver(float x, float z, float& y, int& group) const {
    bool found = false;
    for (const Triangle& t : triangles) {
        if (x < t.lo[0] - 1e-4f || x > t.hi[0] + 1e-4f || z < t.lo[1] - 1e-4f || z > t.hi[1] + 1e-4f) continue;
        const btVector3 &a = t.corner[0], &b = t.corner[1], &c = t.corner[2];
        // Twice the signed area in plan; its sign cancels in the weights, so either winding works.
        // With corners (0,0), (4,0), (0,4) in x and z it is 16, and the point (1,1) gets wb = wc =
        // 0.25 and wa = 0.5; corner heights 0, 2, 4 then give 1.5.
        const float area = (b.x() - a.x()) * (c.z() - a.z()) - (c.x() - a.x()) * (b.z() - a.z());
        // A triangle seen edge-on from above has no single height over a point, and would divide
        // by about zero.
        if (std::fabs(area) < 1e-9f) continue;
        const float wb = ((x - a.x()) * (c.z() - a.z()) - (c.x() - a.x()) * (z - a.z())) / area;
        const float wc = ((b.x() - a.x()) * (z - a.z()) - (x - a.x()) * (b.z() - a.z())) / area;
        const float wa = 1.0f - wb - wc;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
        const float height = a.y() * wa + b.y() * wb + c.y() * wc;
        // At equal heights the first face found stays; y and group are left untouched when none is
        // found.
        if (found && height <= y) continue;
        y = height;
        group = t.group;
        found = true;
    }
    return found;
}

BakedLightTakenAway::BakedLightTakenAway() {
    for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>())
        for (Material* material : model->getMaterials())
            if (material->lightmap) lightmaps[material] = material->lightmap;
    // Materials shared between models are noted once, by pointer.
    for (auto& [material, lightmap] : lightmaps) material->lightmap = nullptr;
}

BakedLightTakenAway::~BakedLightTakenAway() {
    // The materials must still exist here, and a lightmap set in the meantime is overwritten.
    for (auto& [material, lightmap] : lightmaps) material->lightmap = lightmap;
}
