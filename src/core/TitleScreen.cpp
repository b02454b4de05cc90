#include "core/TitleScreen.h"

#include <algorithm>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/input/InputManager.h"
#include "core/sound/SoundSystem.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

void TitleScreen::enter() {
    texture = TextureManager::getInstance().getTextureEx("hardcoded/logo", static_cast<float>(application.width),
                                                         static_cast<float>(application.height));
}

void TitleScreen::update(float dt) {
    time += dt;
    if (!leaving) {
        alpha = std::min(alpha + dt / 3.0f, 1.0f);
    } else {
        alpha -= dt / 6.0f;
        if (alpha <= 0) {
            alpha = 0;
            SoundSystem::getInstance().stopSound("title_track", false, true);
            GameStateManager::getInstance().changeState(GameStateManager::WorldState);
        }
    }
    InputManager* input = InputManager::getInstance();
    if (input->isDown(29) || input->isDown(0)) leaving = true;
}

void TitleScreen::render() {
    // The logo fills the screen, white modulated by the fade.
    gfx::Device* device = application.device;
    Matrix identity;
    matrixIdentity(&identity);
    device->setTransform(gfx::TsWorld, &identity);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    const gfx::Color colour = (static_cast<gfx::Color>(static_cast<int>(alpha * 255)) << 24) | 0x00FFFFFFu;
    RendererSystem::getInstance().drawSpriteAt(Vector3(0, 0, 0), Vector3(0, 0, 0), texture, colour);
}

void TitleScreen::onChar(int code) {
    (void)code;
    leaving = true;
}
