// The moon's light baked into the ground of the three levels, texel by texel against the game's
// own count: each lightmapped ground object carries the lightmap named after it, spread over its
// ground plan finely enough for a shadow's edge to fall within a fifth of a metre, and each texel
// holds the moon's light on the ground where the game counts the feet of a player standing on
// the texel's point in the moonlight, and none where it counts them in a shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/LocalFilePath.h"
#include "core/scene/SampleLevelPhysics.h"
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

namespace {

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
};

int channelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift : {0, 8, 16}) gap = std::max(gap, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return gap;
}

}  // namespace

TEST_P(SampleLevelLightmaps, TheGroundHoldsTheMoonlightWhereTheGameCountsIt) {
    const std::string level = GetParam();
    setenv("ALSOFT_DRIVERS", "null", 1);
    load(level);
    ASSERT_EQ(LightManager::getInstance().directionalLights.size(), 1u) << "the level's moon";
    const uint32_t moonlight = moonlightOnTheGround();
    ASSERT_GT(moonlight, 0u);

    int grounds = 0;
    for (auto [entity, model] : entities.getComponents<ModelComponent>()) {
        const std::vector<Material*>& materials = model->getMaterials();
        if (materials.empty() || (materials[0]->technique != "tech_lightmap" && materials[0]->technique != "tech_mix_lightmap"))
            continue;
        SCOPED_TRACE(entity->name);
        ++grounds;
        const std::string name = level + "\\luna_" + entity->name;
        EXPECT_EQ(materials[0]->lightmap, TextureManager::getInstance().getTexture(name)) << "the lightmap named after it";
        std::ifstream file(localFilePath("data/textures/" + name + ".dds"), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        platform::gfx::DdsImage image;
        ASSERT_TRUE(platform::gfx::decodeDds(bytes.data(), bytes.size(), image)) << name;

        // The ground plan the mesh's second coordinates spread over: its vertices' box, flat.
        const CMesh* mesh = model->getMesh();
        const MeshHeader& header = mesh->getHeader();
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (uint32_t i = 0; i < header.vertexCount; ++i) {
            float p[3];
            std::memcpy(p, mesh->getVertexData() + size_t(i) * header.stride, sizeof p);
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        }
        ASSERT_EQ(lo[1], hi[1]) << "flat ground";
        EXPECT_LE((hi[0] - lo[0]) / float(image.width), 0.2f) << "texels across";
        EXPECT_LE((hi[2] - lo[2]) / float(image.height), 0.2f) << "texels down";
        ModelPlacement placement;
        ASSERT_TRUE(placeModel(entity, *model, placement));

        const unsigned w = image.width, h = image.height;
        std::vector<uint32_t> expected(size_t(w) * h);
        for (unsigned row = 0; row < h; ++row)
            for (unsigned column = 0; column < w; ++column) {
                const Vector3 local(lo[0] + (float(column) + 0.5f) / float(w) * (hi[0] - lo[0]), lo[1],
                                    lo[2] + (float(row) + 0.5f) / float(h) * (hi[2] - lo[2]));
                Vector3 ground;
                vec3TransformCoord(&ground, &local, &placement.world);
                const bool lit =
                    LightManager::getInstance().isLitByDirectionalLight(feetStandingAt(ground.x, ground.y, ground.z));
                expected[size_t(row) * w + column] = lit ? moonlight : 0;
            }
        // Where the count changes between neighbouring texels, a texel on the edge may fall
        // either way; everywhere else the texel is the count.
        int moonlit = 0, dark = 0, wrong = 0;
        const std::vector<uint32_t>& texels = image.pixels[0];
        for (unsigned row = 0; row < h; ++row)
            for (unsigned column = 0; column < w; ++column) {
                const size_t at = size_t(row) * w + column;
                (expected[at] ? moonlit : dark) += 1;
                if (channelGap(texels[at], expected[at]) <= 1) continue;
                bool edge = false;
                if (column > 0) edge = edge || expected[at - 1] != expected[at];
                if (column + 1 < w) edge = edge || expected[at + 1] != expected[at];
                if (row > 0) edge = edge || expected[at - w] != expected[at];
                if (row + 1 < h) edge = edge || expected[at + w] != expected[at];
                if (!edge && ++wrong <= 5)
                    ADD_FAILURE() << "texel " << column << ", " << row << " holds " << std::hex << (texels[at] & 0xFFFFFF)
                                  << " for " << expected[at];
            }
        EXPECT_EQ(wrong, 0);
        if (entity->name == "suelo") {
            EXPECT_GT(moonlit, int(w * h) / 4) << "the ground lies in the moonlight";
            EXPECT_GT(dark, int(w * h) / 20) << "and in shadows";
        }
    }
    // The level's ground and its paths and boards.
    EXPECT_GE(grounds, 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleLevelLightmaps, testing::Values("cementerio", "aldea", "patio"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
