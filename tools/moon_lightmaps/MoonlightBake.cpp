#include "moon_lightmaps/MoonlightBake.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/physics/RigidbodyComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/StandingFeet.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "platform/math/VectorTransforms.h"

namespace gfx = platform::gfx;

namespace {

// The vertex types whose second texture coordinates (two floats after position, normal and the
// first coordinates) spread over the ground plan.
bool hasPlanCoordinates(const MeshHeader& header) {
    const uint32_t type = header.vertexType;
    return (type == VertexPositionNormalTex2 || type == VertexPositionNormalTexTex4 ||
            type == VertexPositionNormalTex2Tex4 || type == VertexPositionNormalTex3Tex4) &&
           header.stride >= 40;
}

// A vertex as far as the bake reads it: position, normal and the ground-plan coordinates.
struct PlanVertex {
    Vector3 position, normal;
    float u = 0, v = 0;
};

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

// The span of the mesh's vertices on the ground plan (x, z) and in its plan coordinates (u, v),
// which spread over it.
struct Plan {
    float lo[4], hi[4];
};

Plan planOf(const CMesh& mesh) {
    Plan plan;
    std::fill(std::begin(plan.lo), std::end(plan.lo), std::numeric_limits<float>::max());
    std::fill(std::begin(plan.hi), std::end(plan.hi), -std::numeric_limits<float>::max());
    for (uint32_t i = 0; i < mesh.getHeader().vertexCount; ++i) {
        const PlanVertex vertex = vertexAt(mesh, i);
        const float values[4] = {vertex.position.x, vertex.position.z, vertex.u, vertex.v};
        for (int k = 0; k < 4; ++k) {
            plan.lo[k] = std::min(plan.lo[k], values[k]);
            plan.hi[k] = std::max(plan.hi[k], values[k]);
        }
    }
    return plan;
}

// The light of the level's directional lights on level ground: each light's colour and
// intensity by the cosine of its angle to the vertical.
Vector3 moonlightOnLevelGround() {
    Vector3 light(0, 0, 0);
    EntityManager& entities = EntityManager::getInstance();
    for (Entity* entity : LightManager::getInstance().directionalLights) {
        auto* moon = entity ? entities.getComponent<LightComponent>(entity) : nullptr;
        if (!moon || vec3LengthSq(&moon->direction) <= 0.0f) continue;
        Vector3 towardTheMoon;
        vec3Normalize(&towardTheMoon, &moon->direction);
        const float cosine = std::max(0.0f, -towardTheMoon.y);
        light += Vector3(moon->colour.x, moon->colour.y, moon->colour.z) * (moon->intensity * cosine);
    }
    return light;
}

uint32_t argbOf(const Vector3& light) {
    auto byte = [](float c) { return uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | byte(light.x) << 16 | byte(light.y) << 8 | byte(light.z);
}

// Every texel not marked gets the value of the nearest marked one, spreading out a texel a
// round in the order of the texels; nothing changes when none is marked.
void spreadIntoTheUnmarked(std::vector<uint32_t>& texels, std::vector<bool>& marked, unsigned width, unsigned height) {
    std::deque<size_t> front;
    for (size_t at = 0; at < texels.size(); ++at)
        if (marked[at]) front.push_back(at);
    while (!front.empty()) {
        const size_t at = front.front();
        front.pop_front();
        const unsigned x = unsigned(at % width), y = unsigned(at / width);
        const size_t next[4] = {x > 0 ? at - 1 : at, x + 1 < width ? at + 1 : at, y > 0 ? at - width : at,
                                y + 1 < height ? at + width : at};
        for (size_t n : next)
            if (!marked[n]) {
                marked[n] = true;
                texels[n] = texels[at];
                front.push_back(n);
            }
    }
}

}  // namespace

bool bakeMoonlight(Entity* entity, int group, const MoonlightBakeSettings& settings, gfx::DdsImage& out,
                   std::string& why) {
    EntityManager& entities = EntityManager::getInstance();
    auto* model = entity ? entities.getComponent<ModelComponent>(entity) : nullptr;
    ModelPlacement placement;
    if (!model || !placeModel(entity, *model, placement)) {
        why = "it has no model with a mesh";
        return false;
    }
    const CMesh& mesh = *model->getMesh();
    const MeshHeader& header = mesh.getHeader();
    if (!hasPlanCoordinates(header) || !mesh.getVertexData() || header.vertexCount == 0) {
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
    auto* rigidbody = entities.getComponent<RigidbodyComponent>(entity);
    if (!rigidbody || !rigidbody->body) {
        why = "it has no body to stand on";
        return false;
    }
    // The player's height: twice the height of its middle over level ground.
    btVector3 feet;
    if (!feetStandingOn(btVector3(0, 0, 0), btVector3(0, 1, 0), feet)) {
        why = "the level has no player's body to stand on it";
        return false;
    }
    const float playerHeight = 2.0f * (feet.y() + ShadowActionsComponent::feetBelowPosition);

    // The texture's size: the ground the plan coordinates span, in metres of the world.
    const Plan plan = planOf(mesh);
    const Matrix& M = placement.world;
    const Vector3 xAxis(M._11, M._12, M._13), zAxis(M._31, M._32, M._33);
    const float metresAcross =
        plan.hi[2] > plan.lo[2] ? (plan.hi[0] - plan.lo[0]) / (plan.hi[2] - plan.lo[2]) * vec3Length(&xAxis) : 0.0f;
    const float metresDown =
        plan.hi[3] > plan.lo[3] ? (plan.hi[1] - plan.lo[1]) / (plan.hi[3] - plan.lo[3]) * vec3Length(&zAxis) : 0.0f;
    const unsigned width = std::max(1u, unsigned(std::ceil(metresAcross * settings.texelsPerUnit)));
    const unsigned height = std::max(1u, unsigned(std::ceil(metresDown * settings.texelsPerUnit)));

    // Each texel centre inside a floor's face (as the game takes floors, and the effect draws
    // them) takes that face's point; where faces lie over one another, the highest is the one
    // seen and walked on.
    std::vector<Vector3> drawn(size_t(width) * height);
    std::vector<bool> onAFace(drawn.size(), false);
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
                if (normal.y <= ShadowActionsComponent::floorNormalY || (onAFace[at] && point.y <= drawn[at].y))
                    continue;
                drawn[at] = point;
                onAFace[at] = true;
            }
    }

    // Each such point asks the game about the feet of a player standing on the body there.
    const uint32_t moonlit = argbOf(moonlightOnLevelGround()), shadowed = argbOf(Vector3(0, 0, 0));
    std::vector<uint32_t> texels(drawn.size(), shadowed);
    std::vector<bool> standsThere(drawn.size(), false);
    LightManager& lights = LightManager::getInstance();
    for (size_t at = 0; at < drawn.size(); ++at) {
        btVector3 floor, normal;
        if (!onAFace[at] ||
            !floorOnTheBody(*rigidbody->body, btVector3(drawn[at].x, drawn[at].y, drawn[at].z), playerHeight, floor,
                            normal) ||
            !feetStandingOn(floor, normal, feet))
            continue;
        standsThere[at] = true;
        texels[at] = lights.isLitByDirectionalLight(feet) ? moonlit : shadowed;
    }
    spreadIntoTheUnmarked(texels, standsThere, width, height);

    out = gfx::DdsImage{};
    out.width = width;
    out.height = height;
    out.levels = 1;
    out.faces = 1;
    out.pixels.push_back(std::move(texels));
    return true;
}
