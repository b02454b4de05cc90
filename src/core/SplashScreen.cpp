#include "core/SplashScreen.h"

#include <algorithm>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/input/InputManager.h"
#include "core/sound/SoundSystem.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

void SplashScreen::enter() {
    texture = TextureManager::getInstance().getTextureEx("hardcoded/logo_vantor", static_cast<float>(application.width),
                                                         static_cast<float>(application.height));
    music = SoundSystem::getInstance().playMusic("title_track", "data/music/dark_fallout.ogg", "title_track",
                                                 0.0f, 1.0f, true);
}

void SplashScreen::update(float dt) {
    time += dt;
    if (!leaving && time <= 4.0f) {
        alpha = std::min(alpha + dt / 6.0f, 1.0f);
    } else {
        alpha -= dt * 0.5f;
        if (alpha <= 0) {
            alpha = 0;
            GameStateManager::getInstance().changeState(GameStateManager::Title);
        }
    }
    InputManager* input = InputManager::getInstance();
    if (input->isDown(29) || input->isDown(0)) leaving = true;
}

void SplashScreen::render() {
    // The logo fills the screen, white modulated by the fade.
    gfx::Device* device = application.device;
    Matrix identity;
    matrixIdentity(&identity);
    device->setTransform(gfx::TsWorld, &identity);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    const gfx::Color colour = (static_cast<gfx::Color>(static_cast<int>(alpha * 255)) << 24) | 0x00FFFFFFu;
    RendererSystem::getInstance().drawSpriteAt(Vector3(0, 0, 0), Vector3(0, 0, 0), texture, colour);
}

void SplashScreen::onChar(int code) {
    (void)code;
    leaving = true;
}
