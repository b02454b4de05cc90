/*
 * Raises the loading overlay on entry, draws it through the camera system, and hands over to the
 * World on its first update.
 */
#include "core/FirstLoadScreen.h"

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/gfx/Device.h"

void FirstLoadScreen::enter() {
    // The overlay covers the screen at once, showing the loading image.
    CameraSystem& cameras = CameraSystem::getInstance();
    cameras.setFadeInstant(true);
    cameras.setLoadingScreen(true);
}

void FirstLoadScreen::update(float dt) {
    (void)dt;
    // The World's enter runs inside this call. This screen is replaced meanwhile, but the manager
    // keeps it alive until update has returned.
    GameStateManager::getInstance().changeState(GameStateManager::WorldState);
}

void FirstLoadScreen::render() {
    if (platform::gfx::Device* device = application.device) {
        Matrix identity;
        device->setTransform(platform::gfx::TsWorld, matrixIdentity(&identity));
    }
    CameraSystem::getInstance().drawFade();
}

void FirstLoadScreen::onChar(int code) { (void)code; }
