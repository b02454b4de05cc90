// The game's effect file holds every technique the renderer and the sample levels name, its
// G-buffer techniques write their targets unblended, whatever blending the frame left on, and
// the floor's rule starts as the game's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/GraphicsTestDevice.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/EffectFile.h"
#include "platform/gfx/RenderStates.h"

namespace gfx = platform::gfx;

namespace {

// A path that cannot be opened gives an empty string, not an error, so callers have to notice
// missing content themselves. Binary mode keeps the bytes as they are on disk.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The material techniques of the sample levels ("undefined" stands for "tech_basic").
std::set<std::string> levelTechniques() {
    std::set<std::string> names;
    // The group takes everything up to the next "<", untrimmed, so spaces inside the element would
    // become part of the name.
    const std::regex material("<material_name>([^<]*)</material_name>");
    for (const char* level : {"cementerio", "aldea", "patio"}) {
        const std::string text = readFile(std::string("data/scenes/") + level + ".xml");
        // The matches point into text, which is why it is a named variable that outlives the loop.
        // The set merges repeats: "undefined" and "tech_basic" in one level leave a single entry.
        for (std::sregex_iterator it(text.begin(), text.end(), material), end; it != end; ++it)
            names.insert((*it)[1] == "undefined" ? "tech_basic" : (*it)[1].str());
    }
    return names;
}

// Both the compile test and the blending test go through this list, so a name added here must
// exist in the effect and also turn blending off in each of its passes.
const char* const gBufferTechniques[] = {"tech_basic", "tech_mix", "tech_lightmap", "tech_mix_lightmap", "tech_skin",
                                         "tech_skin_dirLight"};

}  // namespace

class EffectTechniques : public GraphicsTestDevice {};

TEST_F(EffectTechniques, EveryTechniqueTheLevelsAndTheRendererNameCompiles) {
    application.loadEffect("data/shaders/shaders.fx");
    gfx::Effect* effect = application.effect;
    ASSERT_NE(effect, nullptr);
    std::set<std::string> names = levelTechniques();
    // Checked before the fixed names go in: if no level file could be read the set would be empty
    // here, and the lookups below would pass without testing a level.
    EXPECT_GE(names.size(), 2u);
    for (const char* name : gBufferTechniques) names.insert(name);
    for (const char* name : {"tech_composed", "tech_final", "tech_fwd_basic", "tech_fwd_lightmap", "tech_fwd_mixlightmap",
                             "tech_fwd_mix", "tech_fwd_basic_forced", "tech_fwd_skin", "tech_fwd_special_vision",
                             "tech_fwd_shadow_transparent", "tech_particles", "tech_particles_soft",
                             "tech_particles_no_world", "tech_particles_no_world_soft"})
        names.insert(name);
    // A failed expectation does not stop the loop, so one run reports every missing technique and
    // still reaches the release.
    for (const std::string& name : names) EXPECT_NE(effect->getTechniqueByName(name.c_str()), nullptr) << name;
    application.releaseEffect();
}

TEST(EffectFile, TheGBufferTechniquesTurnBlendingOffInEveryPass) {
    gfx::EffectDescription description;
    std::string errors;
    ASSERT_TRUE(gfx::parseEffect(readFile("data/shaders/shaders.fx"), "shaders.fx", description, errors)) << errors;
    for (const char* name : gBufferTechniques) {
        SCOPED_TRACE(name);
        const gfx::EffectTechniqueDesc* technique = nullptr;
        for (const gfx::EffectTechniqueDesc& t : description.techniques)
            if (t.name == name) technique = &t;
        ASSERT_NE(technique, nullptr);
        for (const gfx::EffectPassDesc& pass : technique->passes) {
            bool blendingOff = false;
            // The last setting in the pass decides: 1 then 0 counts as off, 0 then 1 as on. A pass
            // that never mentions the state stays false and fails, since it would inherit the
            // blending left by earlier draws.
            for (const gfx::StateSetting& state : pass.renderStates)
                if (state.first == gfx::RsAlphaBlendEnable) blendingOff = state.second == 0;
            EXPECT_TRUE(blendingOff) << pass.name;
        }
    }
}

TEST(EffectFile, TheFloorsNormalRuleStartsAsTheGamesOwnBeforeAnyFrameSetsIt) {
    gfx::EffectDescription description;
    std::string errors;
    ASSERT_TRUE(gfx::parseEffect(readFile("data/shaders/shaders.fx"), "shaders.fx", description, errors)) << errors;
    const gfx::EffectParameterDesc* floorNormalY = nullptr;
    for (const gfx::EffectParameterDesc& parameter : description.parameters)
        if (parameter.name == "FloorNormalY") floorNormalY = &parameter;
    ASSERT_NE(floorNormalY, nullptr);
    // The whole list is compared, so the default must be exactly one float equal to the game's
    // constant; changing either side means changing the other.
    EXPECT_EQ(floorNormalY->defaults, (std::vector<float>{ShadowActionsComponent::floorNormalY}));
}
