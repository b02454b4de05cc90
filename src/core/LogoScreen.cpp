/*
 * Loads a logo at the screen's size, draws it with a variable opacity and notes when the player
 * wants to move on. A typed character or a skip input only raises the leaving flag; no state
 * change happens here.
 */
#include "core/LogoScreen.h"

#include "core/Application.h"
#include "core/input/InputManager.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

void LogoScreen::onChar(int code) {
    (void)code;
    leaving = true;
}

void LogoScreen::loadLogo(const char* name) {
    texture = TextureManager::getInstance().getTextureEx(name, static_cast<float>(application.width),
                                                         static_cast<float>(application.height));
}

void LogoScreen::checkSkipInputs() {
    InputManager* input = InputManager::getInstance();
    if (input->isDown(29) || input->isDown(0)) leaving = true;
}

void LogoScreen::drawLogo(bool setBlendFunction) {
    gfx::Device* device = application.device;
    Matrix identity;
    matrixIdentity(&identity);
    // The sprite is drawn under the world transform, so one left by earlier drawing would displace
    // the logo.
    device->setTransform(gfx::TsWorld, &identity);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    if (setBlendFunction) {
        device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
        device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
        device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    }
    // The opacity becomes the top byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF.
    // Alpha must stay within 0 to 1, since a larger value does not fit in that byte.
    const gfx::Color colour = (static_cast<gfx::Color>(static_cast<int>(alpha * 255)) << 24) | 0x00FFFFFFu;
    RendererSystem::getInstance().drawSpriteAt(Vector3(0, 0, 0), Vector3(0, 0, 0), texture, colour);
}
