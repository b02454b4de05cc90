// One rendered frame: the render targets cleared, the per-frame effect parameters, then the
// passes of the draw mode.
#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/fx/PlayerShadowState.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace gfx = platform::gfx;

void RendererSystem::setTechnique(const std::string& name) {
    if (name == currentTechnique) return;
    currentTechnique = name;
    if (application.effect) application.effect->setTechnique(name.c_str());
}

void RendererSystem::restoreBackBuffer() {
    gfx::Device* device = application.device;
    gfx::Surface* backBuffer = nullptr;
    if (gfx::succeeded(device->getBackBuffer(0, 0, 0, &backBuffer))) {
        device->setRenderTarget(0, backBuffer);
        backBuffer->release();
    }
    for (unsigned i = 1; i < 4; ++i) device->setRenderTarget(i, nullptr);
}

void RendererSystem::setTextureTarget(unsigned index, gfx::Texture* texture) {
    gfx::Surface* surface = nullptr;
    if (!texture || gfx::failed(texture->getSurfaceLevel(0, &surface))) return;
    application.device->setRenderTarget(index, surface);
    surface->release();
}

void RendererSystem::renderFrame() {
    if (!application.device || !application.effect) return;
    clearRenderTargets();
    setFrameConstants();
    DebugFlags& flags = DebugFlags::getInstance();
    gfx::Device* device = application.device;
    switch (flags.drawMode) {
    case 0:
        renderGBuffer();
        if (flags.lightsOn) renderLights();
        renderComposition();
        if (flags.postFxOn) renderPostChain();
        renderFinal();
        break;
    case 1:
        renderAllForward();
        break;
    case 2:
        device->setRenderState(gfx::RsFillMode, gfx::FillWireframe);
        renderAllForward();
        device->setRenderState(gfx::RsFillMode, gfx::FillSolid);
        break;
    case 3:
        renderTargetView();
        break;
    default:
        break;
    }
}

void RendererSystem::clearRenderTargets() {
    gfx::Device* device = application.device;
    // The scratch targets are left as they are: every pass that reads one reads what a pass
    // before it in the same frame wrote over the whole of it, so a fill would never be seen.
    // The light target's alpha is the share of the ambient light a surface receives: whole until
    // a decal or blob spot lowers it, also under what the G-buffer pass only blends over.
    const std::pair<gfx::Texture*, gfx::Color> fills[] = {
        {colorRT, 0x00000000}, {normalRT, 0xFF7F7F7F}, {depthRT, 0xFFFFFFFF}, {lightRT, 0xFF000000},
        {finalRT, 0x00000000},
    };
    for (const auto& [texture, colour] : fills) {
        gfx::Surface* surface = nullptr;
        if (!texture || gfx::failed(texture->getSurfaceLevel(0, &surface))) continue;
        device->colorFill(surface, nullptr, colour);
        surface->release();
    }
}

void RendererSystem::setFrameConstants() {
    gfx::Device* device = application.device;
    gfx::Effect* effect = application.effect;
    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer | gfx::ClearStencil, 0x00000000, 1.0f, 0);
    device->setRenderState(gfx::RsFillMode, gfx::FillSolid);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    device->setRenderState(gfx::RsZEnable, 1);
    device->setRenderState(gfx::RsZWriteEnable, 1);
    device->setRenderState(gfx::RsZFunc, gfx::CmpLess);
    currentTechnique.clear();
    CameraSystem& cameras = CameraSystem::getInstance();
    camera = CameraSystem::getCamera(cameras.getActiveCamera());

    const float W = float(application.presentParameters.backBufferWidth);
    const float H = float(application.presentParameters.backBufferHeight);
    effect->setFloat("ScreenWidth", 1.0f / W);
    effect->setFloat("ScreenHeight", 1.0f / H);
    effect->setFloat("WorldTime", world->worldTime);
    // Without an active camera (no level loaded) the camera's parameters keep their values.
    if (camera) {
        effect->setMatrix("ViewProjection", &camera->viewProjection);
        effect->setMatrix("Projection", &camera->projection);
        effect->setFloat("CameraNear", camera->nearZ);
        effect->setFloat("CameraFar", camera->farZ);
        effect->setFloat("DistanceToTarget", camera->distance);
    }
    const float viewport[4] = {1.0f / (W * 0.5f), 1.0f / (H * 0.5f), -1.0f, -1.0f};
    effect->setFloatArray("VportXformInv", viewport, 4);
    if (camera) {
        effect->setMatrix("View", &camera->view);
        Matrix inverse;
        if (matrixInverse(&inverse, nullptr, &camera->viewProjection))
            effect->setMatrix("InvertViewProjection", &inverse);
        const Vector4 left = camera->getLeft(), up = camera->getUp(), forward = camera->getForward();
        effect->setFloatArray("CameraPosition", &camera->eye.x, 3);
        effect->setFloatArray("CameraLeft", &left.x, 3);
        effect->setFloatArray("CameraUp", &up.x, 3);
        effect->setFloatArray("CameraViewDirection", &forward.x, 3);
    }
    effect->setTexture("ColorRT", colorRT);
    effect->setTexture("NormalRT", normalRT);
    effect->setTexture("DepthRT", depthRT);
    effect->setTexture("LightRT", lightRT);
    effect->setTexture("Noise", noiseTexture);
    // The player's life tints the picture as it runs low; without a player it keeps its last
    // value.
    PlayerShadowState player;
    if (queryPlayerShadowState(player)) effect->setFloat("PlayerLife", player.life);
    if (stereoActive()) effect->setTexture("Stereo", stereoTexture);
    effect->setFloat("BloomIntensity", world->specialVision ? 3.0f : 1.2f);
    // The lightmaps' light is drawn on the faces the game takes as floors.
    effect->setFloat("FloorNormalY", ShadowActionsComponent::floorNormalY);
}

void RendererSystem::renderGBuffer() {
    restoreBackBuffer();
    setTextureTarget(0, colorRT);
    setTextureTarget(1, normalRT);
    setTextureTarget(2, depthRT);
    setTextureTarget(3, lightRT);
    renderModelsDeferred();
    if (stereoActive()) updateStereoTexture(false);
    restoreBackBuffer();
}

void RendererSystem::drawScreenPass(const char* technique) {
    gfx::Effect* effect = application.effect;
    setTechnique(technique);
    unsigned passes = 0;
    effect->begin(&passes, 0);
    for (unsigned pass = 0; pass < passes; ++pass) {
        effect->commitChanges();
        effect->beginPass(pass);
        drawScreenQuad(float(application.width), float(application.height));
        effect->endPass();
    }
    effect->end();
}

void RendererSystem::renderComposition() {
    gfx::Effect* effect = application.effect;
    setTextureTarget(0, finalRT);
    effect->setTexture("ColorRT", colorRT);
    effect->setTexture("LightRT", lightRT);
    effect->setTexture("NormalRT", normalRT);
    drawScreenPass("tech_composed");
    restoreBackBuffer();
}

void RendererSystem::renderFinal() {
    application.effect->setTexture("FinalRT", finalRT);
    drawScreenPass("tech_final");
}

void RendererSystem::drawGridCell(gfx::Texture* texture, int column, int row) {
    const int w = application.width, h = application.height;
    drawSpriteScaled(Vector2(float(w / 2), float(h / 2)), Vector2(float(column * (w / 3)), float(row * (h / 3))),
                     texture, Vector2(1.0f / 3.0f, 1.0f / 3.0f), 0xFFFFFFFF);
}

void RendererSystem::renderTargetView() {
    const DebugFlags& flags = DebugFlags::getInstance();
    renderGBuffer();
    drawGridCell(colorRT, 0, 0);
    drawGridCell(normalRT, 1, 0);
    drawGridCell(depthRT, 2, 0);
    if (flags.lightsOn) {
        renderLights();
        drawGridCell(lightRT, 0, 1);
    }
    renderComposition();
    drawGridCell(finalRT, 1, 1);
    // The chain shows its depth of field, outline and bloom images in the cells (2, 1), (0, 2)
    // and (2, 2).
    if (flags.postFxOn) renderPostChain();
    drawGridCell(stereoTexture, 1, 2);
}

void RendererSystem::update(float dt) {
    camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
    for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>()) {
        if (!entity->active || !effect->enabled) continue;
        effect->update(dt);
        // A finished one-shot effect took its entity with it: the map has changed, and the
        // effects after it are updated at the next update.
        if (effect->destroyIfFinished()) break;
    }
}
