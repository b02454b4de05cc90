// The application's effect loading with its retry, and the sampler defaults it sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "core/Application.h"
#include "graphics/GraphicsTestDevice.h"
#include "platform/gfx/DeviceTestHooks.h"
#include "platform/gfx/Effect.h"
#include "platform/window/Window.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;
namespace window = platform::window;

namespace {

// Checks that loading an effect repeats after a failure until the file compiles, and that default
// sampler states follow the anisotropy setting. The loading tests write effect text to a temporary
// file and replace the message box with a hook, which records the message and rewrites the file
// before the load tries again. Reference counts on a texture show when a replaced effect is really
// released. The sampler test reads the filtering back from the device.
const char* const goodEffect =
    "float Level = 0.5;\n"
    "technique tech_level { pass { fragment { void main() { outColor0 = vec4(Level); } } } }\n";
// The misspelt name stands on the third line of the text, which is where the expected "(3)" in the
// message comes from.
const char* const brokenEffect =
    "float Level = 0.5;\n"
    "technique tech_level {\n"
    "  pass { fragment { void main() { outColor0 = vec4(Levl); } } }\n"
    "}\n";

struct Box {
    std::string text, caption;
};

}  // namespace

class EffectLoading : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        folder = fs::temp_directory_path() / ("duskwend_fx_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = (folder / "shaders.fx").string();
    }
    void TearDown() override {
        // The hook captures the fixture, so it is taken out before the fixture goes away.
        window::setMessageBoxHook(nullptr);
        // The effect was made on the device, so it is released before the base fixture's teardown.
        application.releaseEffect();
        fs::remove_all(folder);
        GraphicsTestDevice::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the whole text is in the file
    // before a load reads it.
    void write(const char* text) { std::ofstream(path) << text; }

    fs::path folder;
    std::string path;
    std::vector<Box> boxes;
};

TEST_F(EffectLoading, ACompileErrorIsShownWithFileAndLineAndTheLoadRepeatsOnceMended) {
    write(brokenEffect);
    window::setMessageBoxHook([this](const std::string& text, const std::string& caption) {
        boxes.push_back({text, caption});
        write(goodEffect);  // the developer mends the file while the box shows
    });
    testing::internal::CaptureStderr();
    application.loadEffect(path.c_str());
    std::string debugOutput = testing::internal::GetCapturedStderr();
    ASSERT_NE(application.effect, nullptr);
    // A single box means the second try succeeded; another failure would have shown another.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error compiling FX");
    EXPECT_NE(boxes[0].text.find(path + "(3)"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Levl"), std::string::npos) << boxes[0].text;
    EXPECT_NE(debugOutput.find("Error compiling FX " + path + ": " + path + "(3)"), std::string::npos) << debugOutput;
    EXPECT_TRUE(gfx::succeeded(application.effect->setTechnique("tech_level")));
}

TEST_F(EffectLoading, AMissingFileHasAMessageOfItsOwn) {
    // Nothing has been written yet, so the first try finds no file and the hook supplies one for
    // the second.
    window::setMessageBoxHook([this](const std::string& text, const std::string& caption) {
        boxes.push_back({text, caption});
        write(goodEffect);
    });
    application.loadEffect(path.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The effect file " + path + " cannot be read.");
    EXPECT_NE(application.effect, nullptr);
}

TEST_F(EffectLoading, ReloadingReleasesThePreviousEffect) {
    // The first effect holds a texture; once that effect is released only the test holds it.
    write("float Level = 0.5;\ntexture Diffuse;\n"
          "technique tech_level { pass { fragment { void main() { outColor0 = vec4(Level); } } } }\n");
    application.loadEffect(path.c_str());
    ASSERT_NE(application.effect, nullptr);
    gfx::Texture* texture = makeTexture(1, 1, {0xFFFFFFFF});
    ASSERT_TRUE(gfx::succeeded(application.effect->setTexture("Diffuse", texture)));
    // addRef returns the new count, which makes it a way to read it; the release after it restores
    // the count.
    EXPECT_EQ(texture->addRef(), 3u) << "the test's reference, the effect's and this one";
    texture->release();
    // Moves the value off its default, so that 0.5 after the reload can only come from a new
    // effect.
    application.effect->setFloat("Level", 0.9f);

    application.loadEffect(path.c_str());
    ASSERT_NE(application.effect, nullptr);
    // The test's own reference plus this one; a count of 3 would mean the old effect was still
    // alive.
    EXPECT_EQ(texture->addRef(), 2u) << "the first effect let go of its texture";
    texture->release();
    float level = 0;
    application.effect->getFloat("Level", &level);
    EXPECT_EQ(level, 0.5f) << "a fresh effect with its defaults";
    texture->release();
}

using DefaultStates = GraphicsTestDevice;

TEST_F(DefaultStates, TheAnisotropyChoiceReachesTheSamplersThroughTheirMipFilter) {
    for (int anisotropy : {0, 8}) {
        // Set before the default states are applied, since that call passes the choice on to the
        // samplers.
        application.anisotropy = anisotropy;
        application.setDefaultRenderStates();
        for (unsigned sampler = 0; sampler < 8; ++sampler) {
            gfx::SamplerFiltering filtering = gfx::samplerFiltering(device, sampler);
            EXPECT_TRUE(filtering.linearMin);
            EXPECT_TRUE(filtering.linearMag);
            EXPECT_EQ(filtering.mip, 2) << "mip filter 3 filters linearly between levels";
            // A maximum of 1 means no anisotropic filtering. For 8 the test asks only for more
            // than 1, which leaves room for a device with a lower limit.
            if (anisotropy == 0) EXPECT_EQ(filtering.maxAnisotropy, 1.0f);
            else EXPECT_GT(filtering.maxAnisotropy, 1.0f) << "the launcher's choice has an effect";
        }
    }
    // The application object is shared between tests, so the setting goes back to 0.
    application.anisotropy = 0;
}
