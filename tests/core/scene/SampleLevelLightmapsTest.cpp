// The moon's light baked into the surfaces of the three levels, texel by texel against the
// game's own count: each lightmapped material of an object carries the lightmap named after the
// object (and after the material's place, past the first), spread over the object's ground plan
// finely enough for a shadow's edge to fall within a fifth of a metre, and each texel under a
// face turned up holds the moon's light where the game counts the feet of a player standing on
// that face (on the object's body: its top, its box or its hull) in the moonlight, and none where
// it counts them in a shadow. Every surface a teleport lands a player standing on, out of the
// point lights' reach, is drawn with a lightmap: the ground, the tops of walls, roofs, slabs,
// steps, the fountain.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/LocalFilePath.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/scene/SampleLevelPhysics.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/StandingFeet.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/ModelPlacement.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/DdsImage.h"
#include "platform/math/VectorTransforms.h"
#include "support/MoonlitGround.h"
#include "support/WalkableGround.h"

namespace {

bool takesALightmap(const Material* material) {
    return material->technique == "tech_lightmap" || material->technique == "tech_mix_lightmap";
}

class SampleLevelLightmaps : public SampleLevelPhysics, public testing::WithParamInterface<const char*> {
protected:
    // The moon's light on level ground, as bytes of a lightmap's texel.
    uint32_t moonlightOnTheGround() {
        auto* moon = entities.getComponent<LightComponent>(LightManager::getInstance().directionalLights.at(0));
        Vector3 d;
        vec3Normalize(&d, &moon->direction);
        const float cosine = std::max(0.0f, -d.y) * moon->intensity;
        auto byte = [&](float c) { return uint32_t(std::lround(std::clamp(c * cosine, 0.0f, 1.0f) * 255.0f)); };
        return byte(moon->colour.x) << 16 | byte(moon->colour.y) << 8 | byte(moon->colour.z);
    }
    // Whether the feet of a player standing on the floor point are lit by the moon; false as well
    // when they cannot be found.
    static bool standingThereIsMoonlit(const btVector3& floor, const btVector3& normal, bool& lit) {
        btVector3 feet;
        if (!feetStandingOn(floor, normal, feet)) return false;
        lit = LightManager::getInstance().isLitByDirectionalLight(feet);
        return true;
    }
};

int channelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift : {0, 8, 16}) gap = std::max(gap, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return gap;
}

// What a texel is expected to hold: nothing to say (no face turned up over it, or no floor of the
// body under that face), or the moon's light or none.
enum class Expected { Nothing, Moonlit, Dark };

}  // namespace

TEST_P(SampleLevelLightmaps, TheSurfacesHoldTheMoonlightWhereTheGameCountsAPlayerStandingOnThem) {
    const std::string level = GetParam();
    setenv("ALSOFT_DRIVERS", "null", 1);
    load(level);
    ASSERT_EQ(LightManager::getInstance().directionalLights.size(), 1u) << "the level's moon";
    const uint32_t moonlight = moonlightOnTheGround();
    ASSERT_GT(moonlight, 0u);

    int lightmaps = 0, aboveTheGround = 0;
    for (auto [entity, model] : entities.getComponents<ModelComponent>()) {
        const std::vector<Material*>& materials = model->getMaterials();
        for (size_t group = 0; group < materials.size(); ++group) {
            if (!takesALightmap(materials[group])) continue;
            SCOPED_TRACE(entity->name + ", material " + std::to_string(group));
            ++lightmaps;
            const std::string name = level + "\\luna_" + entity->name + (group ? "_" + std::to_string(group) : "");
            EXPECT_EQ(materials[group]->lightmap, TextureManager::getInstance().getTexture(name))
                << "the lightmap named after it";
            std::ifstream file(localFilePath("data/textures/" + name + ".dds"), std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            platform::gfx::DdsImage image;
            ASSERT_TRUE(platform::gfx::decodeDds(bytes.data(), bytes.size(), image)) << name;
            auto* rigidbody = entities.getComponent<RigidbodyComponent>(entity);
            ASSERT_TRUE(rigidbody && rigidbody->body) << "a body to stand on";

            // The ground plan the mesh's second coordinates spread over: its vertices' box, flat.
            const CMesh* mesh = model->getMesh();
            const MeshHeader& header = mesh->getHeader();
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (uint32_t i = 0; i < header.vertexCount; ++i) {
                float p[3];
                std::memcpy(p, mesh->getVertexData() + size_t(i) * header.stride, sizeof p);
                for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
            }
            EXPECT_LE((hi[0] - lo[0]) / float(image.width), 0.2f) << "texels across";
            EXPECT_LE((hi[2] - lo[2]) / float(image.height), 0.2f) << "texels down";
            ModelPlacement placement;
            ASSERT_TRUE(placeModel(entity, *model, placement));
            const FloorFaces faces(entity, int(group));
            ASSERT_FALSE(faces.empty()) << "faces turned up";

            const unsigned w = image.width, h = image.height;
            std::vector<Expected> expected(size_t(w) * h, Expected::Nothing);
            int moonlit = 0, dark = 0;
            for (unsigned row = 0; row < h; ++row)
                for (unsigned column = 0; column < w; ++column) {
                    const Vector3 local(lo[0] + (float(column) + 0.5f) / float(w) * (hi[0] - lo[0]), lo[1],
                                        lo[2] + (float(row) + 0.5f) / float(h) * (hi[2] - lo[2]));
                    Vector3 plan;
                    vec3TransformCoord(&plan, &local, &placement.world);
                    float y = 0;
                    int drawnGroup = 0;
                    btVector3 floor, normal;
                    bool lit = false;
                    if (!faces.highestOver(plan.x, plan.z, y, drawnGroup) ||
                        !floorOnTheBody(*rigidbody->body, btVector3(plan.x, y, plan.z), 2 * standingHeight, floor, normal) ||
                        !standingThereIsMoonlit(floor, normal, lit))
                        continue;
                    expected[size_t(row) * w + column] = lit ? Expected::Moonlit : Expected::Dark;
                    (lit ? moonlit : dark) += 1;
                    if (floor.y() > 0.1f) ++aboveTheGround;
                }
            EXPECT_GT(moonlit + dark, 0) << "texels under its faces";

            // Where the count changes between neighbouring texels, a texel on the edge may fall
            // either way; everywhere else the texel is the count.
            int wrong = 0;
            const std::vector<uint32_t>& texels = image.pixels[0];
            for (unsigned row = 0; row < h; ++row)
                for (unsigned column = 0; column < w; ++column) {
                    const size_t at = size_t(row) * w + column;
                    if (expected[at] == Expected::Nothing) continue;
                    const uint32_t value = expected[at] == Expected::Moonlit ? moonlight : 0;
                    if (channelGap(texels[at], value) <= 1) continue;
                    bool edge = false;
                    auto differs = [&](size_t other) {
                        return expected[other] != Expected::Nothing && expected[other] != expected[at];
                    };
                    if (column > 0) edge = edge || differs(at - 1);
                    if (column + 1 < w) edge = edge || differs(at + 1);
                    if (row > 0) edge = edge || differs(at - w);
                    if (row + 1 < h) edge = edge || differs(at + w);
                    if (!edge && ++wrong <= 5)
                        ADD_FAILURE() << "texel " << column << ", " << row << " holds " << std::hex
                                      << (texels[at] & 0xFFFFFF) << " for " << value;
                }
            EXPECT_EQ(wrong, 0);
            if (entity->name == "suelo") {
                EXPECT_GT(moonlit, int(w * h) / 4) << "the ground lies in the moonlight";
                EXPECT_GT(dark, int(w * h) / 20) << "and in shadows";
            }
        }
    }
    // The level's ground, its paths and boards, and what stands on it.
    EXPECT_GE(lightmaps, 20);
    EXPECT_GT(aboveTheGround, 2000) << "texels of the surfaces over the ground";
}

TEST_P(SampleLevelLightmaps, EverySurfaceATeleportLandsAPlayerStandingOnIsDrawnWithTheMoonsLight) {
    const std::string level = GetParam();
    setenv("ALSOFT_DRIVERS", "null", 1);
    load(level);
    ASSERT_NE(playerController(), nullptr);
    const auto& body = *static_cast<const btConvexShape*>(playerController()->getGhostObject()->getCollisionShape());
    btCollisionWorld& world = *physics.getWorld();
    world.updateAabbs();
    LightManager& lights = LightManager::getInstance();

    // Every half metre of every body the aim can reach, where a player landing on it stands on
    // it, with room to stand and out of the lights.
    std::vector<std::string> unlit;
    int places = 0;
    for (auto [entity, model] : entities.getComponents<ModelComponent>()) {
        auto* rigidbody = entities.getComponent<RigidbodyComponent>(entity);
        const btBroadphaseProxy* entry = rigidbody && rigidbody->body ? rigidbody->body->getBroadphaseHandle() : nullptr;
        if (!entry || entry->m_collisionFilterGroup != PhysicsSystem::visibleGeometryGroup) continue;
        const FloorFaces faces(entity, -1);
        btVector3 lo, hi;
        rigidbody->body->getCollisionShape()->getAabb(rigidbody->body->getWorldTransform(), lo, hi);
        int missing = 0;
        for (float x = lo.x() + 0.25f; x < hi.x(); x += 0.5f)
            for (float z = lo.z() + 0.25f; z < hi.z(); z += 0.5f) {
                float y = 0;
                int group = 0;
                btVector3 floor, normal, feet;
                if (!faces.highestOver(x, z, y, group) ||
                    !floorOnTheBody(*rigidbody->body, btVector3(x, y, z), 2 * standingHeight, floor, normal) ||
                    !ShadowActionsComponent::landsOnAFloor(normal) || !feetStandingOn(floor, normal, feet) ||
                    lights.isLitByPointLight(feet, 0.0f))
                    continue;
                const btVector3 middle = feet + btVector3(0, ShadowActionsComponent::feetBelowPosition + 0.05f, 0);
                if (bodyTouchesTheLevel(world, body, middle)) continue;
                ++places;
                const std::vector<Material*>& materials = model->getMaterials();
                if (size_t(group) >= materials.size() || !takesALightmap(materials[size_t(group)])) ++missing;
            }
        if (missing) unlit.push_back(entity->name + " (" + std::to_string(missing) + ")");
    }
    EXPECT_GT(places, 2000);
    std::ostringstream names;
    for (const std::string& name : unlit) names << " " << name;
    EXPECT_TRUE(unlit.empty()) << "places a player lands on drawn without the moon's light on:" << names.str();
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleLevelLightmaps, testing::Values("cementerio", "aldea", "patio"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
