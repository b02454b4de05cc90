// No draw of a frame samples a texture it is drawing into (a feedback loop, whose result the
// graphics API leaves undefined): the backend counts every draw whose program reads a texture
// bound as one of its targets, and whole frames of the cemetery leave the count as it was.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceTestHooks.h"
#include "platform/gfx/Effect.h"
#include "support/GameFrames.h"

namespace gfx = platform::gfx;

namespace {

class FrameFeedback : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        ASSERT_TRUE(start("cementerio"));
    }
    void TearDown() override {
        DebugFlags& flags = DebugFlags::getInstance();
        flags.drawMode = 0;
        flags.postFxOn = true;
        if (World::getInstance()->specialVision) World::getInstance()->toggleSpecialVision();
        GameFrames::TearDown();
    }
    static unsigned long counted() { return gfx::selfSampledDraws(application.device); }

    // One screen pass of the technique into target, with source bound as "FinalRT".
    static void screenPass(gfx::Texture* target, gfx::Texture* source, const char* technique) {
        RendererSystem& r = RendererSystem::getInstance();
        gfx::Surface* surface = nullptr;
        ASSERT_TRUE(gfx::succeeded(target->getSurfaceLevel(0, &surface)));
        application.device->setRenderTarget(0, surface);
        surface->release();
        application.effect->setTexture("FinalRT", source);
        r.setTechnique(technique);
        unsigned passes = 0;
        application.effect->begin(&passes, 0);
        for (unsigned pass = 0; pass < passes; ++pass) {
            application.effect->beginPass(pass);
            drawScreenQuad(float(W), float(H));
            application.effect->endPass();
        }
        application.effect->end();
        r.restoreBackBuffer();
    }
};

TEST_F(FrameFeedback, NoDrawOfAFrameSamplesATextureItDrawsInto) {
    DebugFlags& flags = DebugFlags::getInstance();
    struct Case {
        int drawMode;
        bool postFx, specialVision;
        const char* what;
    } cases[] = {
        {0, true, false, "the deferred frame with its post effects"},
        {0, true, true, "in special vision, with the wiggle"},
        {0, false, false, "the deferred frame without post effects"},
        {3, true, false, "the render-target view"},
        {1, true, false, "the forward frame"},
    };
    for (const Case& c : cases) {
        flags.drawMode = c.drawMode;
        flags.postFxOn = c.postFx;
        if (World::getInstance()->specialVision != c.specialVision) World::getInstance()->toggleSpecialVision();
        const unsigned long before = counted();
        const std::vector<uint32_t> pixels = frame();
        size_t shown = 0;
        for (uint32_t p : pixels) shown += rgb(p) != 0;
        EXPECT_GT(shown, pixels.size() / 4) << c.what << ": the frame was drawn";
        EXPECT_EQ(counted(), before) << c.what;
    }
}

TEST_F(FrameFeedback, OnlyAReadOfTheTargetCountsNotItsBinding) {
    RendererSystem& r = RendererSystem::getInstance();
    gfx::Device* device = application.device;
    frame();
    device->beginScene();
    r.setFrameConstants();
    const unsigned long before = counted();
    // The final pass's technique reads "FinalRT": drawn into finalRT itself it samples its target.
    screenPass(r.finalRT, r.finalRT, "tech_final");
    EXPECT_EQ(counted(), before + 1);
    // Into another target it does not; nor does a technique that only blends over the target
    // that is also bound as "FinalRT".
    screenPass(r.scratchA, r.finalRT, "tech_final");
    screenPass(r.finalRT, r.finalRT, "tech_vignetting");
    device->endScene();
    EXPECT_EQ(counted(), before + 1);
}

}  // namespace
