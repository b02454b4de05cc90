// Models: start values, the alpha kept in 0..1, techniques for every material, flags, and
// materials taken out by the texture they show.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/entity/Entity.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"
#include "platform/math/Matrix.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

// Checks a model's own state on the CPU first, then its material list with real textures. The
// plain tests build a model on a local entity and read back its start values, the clamped alpha,
// the techniques and the offset matrix. The fixture after them adds a device and a folder of
// textures, so that materials can be looked up by the texture they show. There each material's
// technique string serves as a label, and comparing the labels in order shows which materials left
// and which stayed.
TEST(ModelComponent, StartsEmptyWhiteAndVisible) {
    Entity entity(1);
    ModelComponent model(&entity);
    EXPECT_EQ(std::string(model.getTypeName()), "ModelComponent");
    EXPECT_EQ(model.owner, &entity);
    EXPECT_TRUE(model.enabled);
    EXPECT_EQ(model.getMesh(), nullptr);
    EXPECT_EQ(model.getLowDetailMesh(), nullptr);
    EXPECT_EQ(model.getCharacter(), nullptr);
    EXPECT_EQ(model.getOffsetMatrix(), nullptr);
    EXPECT_TRUE(model.getMaterials().empty());
    EXPECT_TRUE(model.flags.empty());
    EXPECT_EQ(model.tint.x, 1.0f);
    EXPECT_EQ(model.tint.w, 1.0f);
    for (const char* flag : {"no_cull", "additive", "forward", "before_outline"}) EXPECT_FALSE(model.hasFlag(flag));
    // An entry that is present but false must read as unset, so hasFlag has to look at the value
    // and not only at whether the key exists.
    model.flags["forward"] = false;
    EXPECT_FALSE(model.hasFlag("forward"));
    model.flags["forward"] = true;
    EXPECT_TRUE(model.hasFlag("forward"));

    Material material;
    EXPECT_EQ(material.technique, "tech_basic");
    EXPECT_EQ(material.diffuse, nullptr);
    EXPECT_EQ(material.currentDiffuse, nullptr);
    EXPECT_EQ(material.normalmap, nullptr);
}

TEST(ModelComponent, AlphaStaysWithinZeroAndOne) {
    struct Case {
        float start, delta, expected;
    };
    // Sums outside the range land on the nearer end: 0.9 + 0.5 = 1.4 gives 1, and 0.2 - 0.5 = -0.3
    // gives 0. A NaN sum has no nearer end and must come out as 0, which a clamp gives only if its
    // comparisons are ordered for it, since every ordered comparison with NaN is false.
    const Case cases[] = {
        {1.0f, -0.25f, 0.75f}, {0.5f, 0.25f, 0.75f},  {0.9f, 0.5f, 1.0f},  {0.2f, -0.5f, 0.0f},
        {0.0f, -1e30f, 0.0f},  {1.0f, 1e30f, 1.0f},   {0.5f, 0.0f, 0.5f},
        {0.5f, std::numeric_limits<float>::infinity(), 1.0f},
        {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    Entity entity(1);
    for (const Case& c : cases) {
        ModelComponent model(&entity);
        model.tint.w = c.start;
        model.addAlpha(c.delta);
        // Exact comparison works here because 0.25, 0.5 and 0.75 have exact binary forms and the
        // clamped results are exactly 0 or 1.
        EXPECT_EQ(model.tint.w, c.expected) << c.start << " + " << c.delta;
    }
}

TEST(ModelComponent, TechniqueGoesToEveryMaterialAndTheOffsetMatrixIsReplaced) {
    Entity entity(1);
    ModelComponent model(&entity);
    model.setTechnique("tech_skin");  // no materials: nothing to do
    for (int i = 0; i < 3; ++i) model.addMaterial(new Material);
    // One material starts out different, so the call below must overwrite whatever technique a
    // material already has.
    model.getMaterials()[1]->technique = "tech_lightmap";
    model.setTechnique("tech_skin_dirLight");
    for (const Material* material : model.getMaterials()) EXPECT_EQ(material->technique, "tech_skin_dirLight");

    auto* first = new Matrix;
    model.setOffsetMatrix(first);
    EXPECT_EQ(model.getOffsetMatrix(), first);
    model.setOffsetMatrix(first);  // the same matrix again is kept, not freed
    EXPECT_EQ(model.getOffsetMatrix(), first);
    // Allocated while the first matrix is still held, so the two addresses differ and the check
    // below can tell them apart. After the replacement the first pointer must not be used again.
    auto* second = new Matrix;
    model.setOffsetMatrix(second);
    EXPECT_EQ(model.getOffsetMatrix(), second);
}

class ModelMaterials : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<TemporaryFolder>();
        fs::create_directories(folder->path() / "data/textures");
        // All three textures hold the same picture, so only their names tell them apart.
        for (const char* name : {"a", "b", "unused"})
            fs::copy_file(fs::path(DUSKWEND_SOURCE_DIR) / "tests/graphics/render/green.tga",
                          folder->path() / "data/textures" / (std::string(name) + ".tga"));
    }
    void TearDown() override {
        folder.reset();
        GraphicsTestDevice::TearDown();
    }
    // Sets only currentDiffuse and leaves diffuse null, so a removal can find the material only by
    // the texture it currently shows. A null name gives a material that shows none.
    Material* showing(const char* texture, const char* technique) {
        auto* material = new Material;
        material->technique = technique;
        material->currentDiffuse = texture ? TextureManager::getInstance().getTexture(texture) : nullptr;
        return material;
    }
    std::vector<std::string> techniques(const ModelComponent& model) {
        std::vector<std::string> list;
        for (const Material* material : model.getMaterials()) list.push_back(material->technique);
        return list;
    }
    std::unique_ptr<TemporaryFolder> folder;
};

TEST_F(ModelMaterials, RemovingByTextureTakesOutOnlyTheFirstMatch) {
    Entity entity(1);
    ModelComponent model(&entity);
    model.addMaterial(showing("a", "g0"));
    // Shows no texture: a lookup that yields null must not match this material's null pointer.
    model.addMaterial(showing(nullptr, "g1"));
    model.addMaterial(showing("b", "g2"));
    model.addMaterial(showing("a", "g3"));
    // Had the textures failed to load, every pointer would be null and the removals below would
    // prove nothing.
    ASSERT_NE(model.getMaterials()[0]->currentDiffuse, nullptr);

    // Names that give no texture, and a texture no material shows, change nothing.
    model.removeMaterialByTexture("missing");
    model.removeMaterialByTexture("unused");
    EXPECT_EQ(techniques(model), (std::vector<std::string>{"g0", "g1", "g2", "g3"}));

    // The materials behind the removed one move up one group.
    model.removeMaterialByTexture("b");
    EXPECT_EQ(techniques(model), (std::vector<std::string>{"g0", "g1", "g3"}));
    // Both g0 and g3 show this texture; one call takes g0 alone, and the next call takes g3.
    model.removeMaterialByTexture("a");
    EXPECT_EQ(techniques(model), (std::vector<std::string>{"g1", "g3"}));
    model.removeMaterialByTexture("a");
    EXPECT_EQ(techniques(model), (std::vector<std::string>{"g1"}));
    model.removeMaterialByTexture("a");
    EXPECT_EQ(techniques(model), (std::vector<std::string>{"g1"}));
}
