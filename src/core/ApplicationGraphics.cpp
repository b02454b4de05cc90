// The device side of the application: fonts, the effect and the device test before each pass.
#include "core/Application.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

void Application::createFonts() {}

void Application::releaseFont() {}

bool Application::checkDevice() {
    if (!device) return false;
    const gfx::Result level = device->testCooperativeLevel();
    if (level == gfx::ErrorDeviceLost) return false;
    if (level != gfx::ErrorDeviceNotReset) return true;
    if (gfx::failed(device->reset(&presentParameters))) {
        releaseGraphics();
        window::unregisterClass("Launcher");
        gameRunning = false;
        exitStatus = 1;
        window::postQuitMessage(0);
        return false;
    }
    setDefaultRenderStates();
    return true;
}
