// The post-processing chain of a deferred frame: every step works on finalRT and the four
// scratch targets, each a full-screen pass through its technique. The steps that write finalRT
// itself never sample it: they blend their result over it (fog, depth of field, outline, bloom,
// image effects, vignetting), or read a copy of it (the wiggle).
#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "graphics/camera/Camera.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

namespace {
// In draw mode 3 the steps also show their result in a cell of the target grid.
bool showingTargets() { return DebugFlags::getInstance().drawMode == 3; }
}  // namespace

// The order decides what each step affects. Fog and depth of field come before the skybox, so the
// sky is neither fogged nor blurred by them. The outline runs between the two forward passes, and
// bloom comes after the particles, so it picks up their light too.
void RendererSystem::renderPostChain() {
    if (DebugFlags::getInstance().fogOn) applyFog();
    applyDepthOfField();
    renderSkybox();
    renderForwardBeforeOutline();
    applyOutline();
    renderForwardPass();
    renderParticles();
    applyBloom();
    applyImageEffects();
    if (world->specialVision) applyWiggle();
    applyVignetting();
}

// The source is bound under the name "FinalRT" whichever texture it is, so one technique can serve
// several targets. The back buffer is bound again afterwards, which lets a following drawGridCell
// draw to the screen.
void RendererSystem::screenStep(gfx::Texture* target, gfx::Texture* source, const char* technique) {
    setTextureTarget(0, target);
    application.effect->setTexture("FinalRT", source);
    drawScreenPass(technique);
    restoreBackBuffer();
}

void RendererSystem::applyFog() {
    gfx::Effect* effect = application.effect;
    const float colour[3] = {0.1f, 0.2f, 0.25f};
    effect->setFloat("FogDensity", 0.04f);
    effect->setFloat("FogStart", fogStart);
    effect->setFloat("FogEnd", fogEnd);
    effect->setFloatArray("FogColor", colour, 3);
    screenStep(finalRT, finalRT, "tech_fog");
}

void RendererSystem::applyDepthOfField() {
    gfx::Effect* effect = application.effect;
    // The size of one pixel in texture coordinates, not the width: 1280 pixels give 0.00078125.
    effect->setFloat("RTWidth", 1.0f / float(application.presentParameters.backBufferWidth));
    effect->setFloat("RTHeight", 1.0f / float(application.presentParameters.backBufferHeight));
    // The blur is split into a horizontal and a vertical pass through two scratch targets, leaving
    // finalRT sharp until the last step blends the blurred copy over it.
    screenStep(scratchB, finalRT, "tech_blur_hor");
    screenStep(scratchC, scratchB, "tech_blur_ver");
    effect->setTexture("BlurRT", scratchC);
    screenStep(finalRT, finalRT, "tech_dof");
    if (showingTargets()) drawGridCell(finalRT, 2, 1);
}

void RendererSystem::renderSkybox() {
    gfx::Effect* effect = application.effect;
    if (!boxMesh || !camera) return;
    setTextureTarget(0, finalRT);
    effect->setTexture("SkyBoxTexture", skyboxTexture);
    Matrix scaling, translation, placement;
    matrixScaling(&scaling, 1, 1, 1);
    // The box is centred on the eye, so moving the camera does not bring its walls nearer.
    matrixTranslation(&translation, camera->eye.x, camera->eye.y, camera->eye.z);
    matrixMultiply(&placement, &scaling, &translation);
    effect->setMatrix("World", &placement);
    setTechnique("tech_skybox");
    effect->commitChanges();
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->beginPass(pass);
        boxMesh->drawSubset(0);
        effect->endPass();
    }
    effect->end();
    restoreBackBuffer();
}

void RendererSystem::applyOutline() {
    screenStep(finalRT, finalRT, "tech_outline");
    if (showingTargets()) drawGridCell(finalRT, 0, 2);
}

void RendererSystem::applyBloom() {
    // The image travels from D to C to A and back to D, so no step reads the target it writes.
    // Scratch C can be reused because depth of field is finished with it.
    screenStep(scratchD, finalRT, "tech_bloom");
    screenStep(scratchC, scratchD, "tech_blur_hor");
    screenStep(scratchA, scratchC, "tech_blur_ver");
    screenStep(scratchD, scratchA, "tech_simple_blur");
    application.effect->setTexture("BloomRT", scratchD);
    screenStep(finalRT, finalRT, "tech_bloom_composed");
    if (showingTargets()) drawGridCell(finalRT, 2, 2);
}

void RendererSystem::applyImageEffects() { screenStep(finalRT, finalRT, "tech_image_effects"); }

void RendererSystem::applyWiggle() {
    gfx::Surface* from = nullptr;
    gfx::Surface* to = nullptr;
    if (finalRT && scratchA && gfx::succeeded(finalRT->getSurfaceLevel(0, &from)) &&
        gfx::succeeded(scratchA->getSurfaceLevel(0, &to)))
        application.device->stretchRect(from, nullptr, to, nullptr, gfx::FilterLinear);
    // getSurfaceLevel adds a reference, and the second call can fail after the first succeeded, so
    // each surface is released on its own.
    if (from) from->release();
    if (to) to->release();
    screenStep(finalRT, scratchA, "tech_wiggle");
}

void RendererSystem::applyVignetting() { screenStep(finalRT, finalRT, "tech_vignetting"); }
