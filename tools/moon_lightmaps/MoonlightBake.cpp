#include "moon_lightmaps/MoonlightBake.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/entity/EntityManager.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "platform/math/VectorTransforms.h"

namespace gfx = platform::gfx;

namespace {

// A vertex as far as the bake reads it: position, normal and the ground-plan coordinates.
struct PlanVertex {
    Vector3 position, normal;
    float u = 0, v = 0;
};

// The vertex types whose second texture coordinates (two floats after position, normal and the
// first coordinates) spread over the ground plan.
bool hasPlanCoordinates(const MeshHeader& header) {
    const uint32_t type = header.vertexType;
    return (type == VertexPositionNormalTex2 || type == VertexPositionNormalTexTex4 ||
            type == VertexPositionNormalTex2Tex4 || type == VertexPositionNormalTex3Tex4) &&
           header.stride >= 40;
}

PlanVertex vertexAt(const CMesh& mesh, uint32_t index) {
    const unsigned char* bytes = mesh.getVertexData() + size_t(index) * mesh.getHeader().stride;
    float floats[10];
    std::memcpy(floats, bytes, sizeof floats);
    PlanVertex vertex;
    vertex.position = Vector3(floats[0], floats[1], floats[2]);
    vertex.normal = Vector3(floats[3], floats[4], floats[5]);
    vertex.u = floats[8];
    vertex.v = floats[9];
    return vertex;
}

uint32_t indexAt(const CMesh& mesh, uint32_t at) {
    const uint32_t width = meshIndexBytes(mesh.getHeader());
    uint32_t index = 0;  // the narrow indices fill its low bytes: the file and the machine are little-endian
    std::memcpy(&index, mesh.getIndexData() + size_t(at) * width, width);
    return index;
}

// The light of the level's directional lights on a surface facing `normal` (unit length): each
// light's colour and intensity by the cosine of its angle to the surface.
Vector3 moonlightOn(const Vector3& normal) {
    Vector3 light(0, 0, 0);
    EntityManager& entities = EntityManager::getInstance();
    for (Entity* entity : LightManager::getInstance().directionalLights) {
        auto* moon = entity ? entities.getComponent<LightComponent>(entity) : nullptr;
        if (!moon || vec3LengthSq(&moon->direction) <= 0.0f) continue;
        Vector3 towardTheMoon;
        vec3Normalize(&towardTheMoon, &moon->direction);
        const float cosine = std::max(0.0f, -vec3Dot(&normal, &towardTheMoon));
        light += Vector3(moon->colour.x, moon->colour.y, moon->colour.z) * (moon->intensity * cosine);
    }
    return light;
}

uint32_t argbOf(const Vector3& light) {
    auto byte = [](float c) { return uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | byte(light.x) << 16 | byte(light.y) << 8 | byte(light.z);
}

}  // namespace

bool bakeMoonlight(Entity* entity, int group, const MoonlightBakeSettings& settings, gfx::DdsImage& out,
                   std::string& why) {
    auto* model = entity ? EntityManager::getInstance().getComponent<ModelComponent>(entity) : nullptr;
    ModelPlacement placement;
    if (!model || !placeModel(entity, *model, placement)) {
        why = "it has no model with a mesh";
        return false;
    }
    const CMesh& mesh = *model->getMesh();
    const MeshHeader& header = mesh.getHeader();
    if (!hasPlanCoordinates(header) || !mesh.getVertexData()) {
        why = "its mesh has no ground-plan coordinates";
        return false;
    }
    if (group < 0 || size_t(group) >= mesh.getGroups().size() || header.primitiveType != 4 || !mesh.getIndexData()) {
        why = "its mesh has no triangles for that material";
        return false;
    }
    const MeshGroup& triangles = mesh.getGroups()[size_t(group)];
    std::vector<PlanVertex> corners;
    for (uint32_t i = 0; i + 3 <= triangles.indexCount; i += 3) {
        uint32_t index[3];
        for (int k = 0; k < 3; ++k) index[k] = indexAt(mesh, triangles.firstIndex + i + uint32_t(k));
        if (index[0] >= header.vertexCount || index[1] >= header.vertexCount || index[2] >= header.vertexCount) continue;
        for (uint32_t k : index) corners.push_back(vertexAt(mesh, k));
    }
    if (corners.empty()) {
        why = "its mesh has no triangles for that material";
        return false;
    }

    // The texture's size: the ground the plan coordinates span, in metres of the world.
    float lo[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[4] = {-lo[0], -lo[0], -lo[0], -lo[0]};
    for (const PlanVertex& c : corners) {
        const float values[4] = {c.position.x, c.position.z, c.u, c.v};
        for (int k = 0; k < 4; ++k) lo[k] = std::min(lo[k], values[k]), hi[k] = std::max(hi[k], values[k]);
    }
    const Matrix& M = placement.world;
    const Vector3 xAxis(M._11, M._12, M._13), zAxis(M._31, M._32, M._33);
    const float metresAcross = hi[2] > lo[2] ? (hi[0] - lo[0]) / (hi[2] - lo[2]) * vec3Length(&xAxis) : 0.0f;
    const float metresDown = hi[3] > lo[3] ? (hi[1] - lo[1]) / (hi[3] - lo[3]) * vec3Length(&zAxis) : 0.0f;
    const unsigned width = std::max(1u, unsigned(std::ceil(metresAcross * settings.texelsPerUnit)));
    const unsigned height = std::max(1u, unsigned(std::ceil(metresDown * settings.texelsPerUnit)));

    // Each texel centre inside a face that looks up takes that face's point; where faces lie
    // over one another, the highest is the one seen and walked on.
    const Vector3 up(0, 1, 0);
    const Vector3 open = moonlightOn(up);
    std::vector<uint32_t> texels(size_t(width) * height, argbOf(open));
    std::vector<float> surfaceHeight(texels.size(), -std::numeric_limits<float>::max());
    LightManager& lights = LightManager::getInstance();
    for (size_t t = 0; t < corners.size(); t += 3) {
        const PlanVertex* c = &corners[t];
        float px[3], py[3];
        for (int k = 0; k < 3; ++k) px[k] = c[k].u * float(width), py[k] = c[k].v * float(height);
        const float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
        if (std::fabs(area) < 1e-9f) continue;  // an upright face: a line on the plan
        const int x0 = std::max(0, int(std::floor(std::min({px[0], px[1], px[2]}))));
        const int x1 = std::min(int(width) - 1, int(std::ceil(std::max({px[0], px[1], px[2]}))));
        const int y0 = std::max(0, int(std::floor(std::min({py[0], py[1], py[2]}))));
        const int y1 = std::min(int(height) - 1, int(std::ceil(std::max({py[0], py[1], py[2]}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float sx = float(x) + 0.5f, sy = float(y) + 0.5f;
                // Barycentric weights of the texel centre; a centre on a shared edge belongs to both.
                float w[3];
                for (int k = 0; k < 3; ++k) {
                    const int a = (k + 1) % 3, b = (k + 2) % 3;
                    w[k] = ((px[b] - px[a]) * (sy - py[a]) - (sx - px[a]) * (py[b] - py[a])) / area;
                }
                if (w[0] < -1e-5f || w[1] < -1e-5f || w[2] < -1e-5f) continue;
                Vector3 local = c[0].position * w[0] + c[1].position * w[1] + c[2].position * w[2];
                Vector3 localNormal = c[0].normal * w[0] + c[1].normal * w[1] + c[2].normal * w[2];
                Vector3 point, normal;
                vec3TransformCoord(&point, &local, &M);
                vec3TransformNormal(&normal, &localNormal, &M);
                if (vec3LengthSq(&normal) <= 0.0f) continue;
                vec3Normalize(&normal, &normal);
                const size_t at = size_t(y) * width + size_t(x);
                if (normal.y <= 0.0f || point.y <= surfaceHeight[at]) continue;
                surfaceHeight[at] = point.y;
                const btVector3 asked(point.x, point.y + settings.askAbove, point.z);
                texels[at] = argbOf(lights.isLitByDirectionalLight(asked) ? moonlightOn(normal) : Vector3(0, 0, 0));
            }
    }

    out = gfx::DdsImage{};
    out.width = width;
    out.height = height;
    out.levels = 1;
    out.faces = 1;
    out.pixels.push_back(std::move(texels));
    return true;
}
