/*
 * Draws the state manager's current state into the back buffer and reads the pixels back; the
 * global application must already have its device by then.
 */
#include "support/GameStateFrame.h"

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "platform/gfx/Device.h"
#include "support/BackBufferPixels.h"

namespace gfx = platform::gfx;

std::vector<uint32_t> renderGameStateFrame() {
    gfx::Device* device = application.device;
    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer | gfx::ClearStencil, 0, 1.0f, 0);
    device->beginScene();
    GameStateManager::getInstance().render();
    device->endScene();
    return readApplicationBackBuffer();
}
