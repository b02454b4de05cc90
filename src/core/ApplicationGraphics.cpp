// The device side of the application: the font, the effect and the device test before each pass.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

void Application::createFonts() {
    if (!device || smallFont) return;
    if (gfx::failed(gfx::createFont(device, 20, 10, 400, 1, false, 1, 0, 0, 0, "Arial", &smallFont)))
        debugPrintf("The game's font (Arial, 20 x 10) could not be loaded: the debug text will not show.\n");
}

void Application::releaseFont() {
    if (smallFont) smallFont->release();
    smallFont = nullptr;
}

void Application::loadEffect(const char* path) {
    releaseEffect();
    // The load repeats until the effect compiles, so the file can be mended while the box shows.
    // Nothing reads the window messages meanwhile: a termination request ends the process, and
    // closing the box instead of answering it ends the program.
    window::TerminationEndsProcess whileRetrying;
    while (true) {
        gfx::Buffer* errors = nullptr;
        gfx::Result result = gfx::createEffectFromFile(device, path, nullptr, nullptr, 0, nullptr, &effect, &errors);
        if (gfx::succeeded(result)) return;
        std::string text;
        if (errors) text = static_cast<const char*>(errors->getBufferPointer());
        else if (result == gfx::ErrorNotFound) text = std::string("The effect file ") + path + " cannot be read.";
        else text = std::string("The effect ") + path + " cannot be created on this device.";
        debugPrintf("Error compiling FX %s: %s\n", path, text.c_str());
        const int answer = window::messageBox(nullptr, text, "Error compiling FX", window::MbOk);
        if (errors) errors->release();
        if (answer == window::IdCancel) {
            debugPrintf("The effect %s was not mended: the program ends.\n", path);
            std::exit(1);
        }
        // Where the box does not wait for the player (no display, console boxes), the next try
        // comes after a pause rather than at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void Application::releaseEffect() {
    if (effect) effect->release();
    effect = nullptr;
}

bool Application::checkDevice() {
    if (!device) return false;
    const gfx::Result level = device->testCooperativeLevel();
    if (level == gfx::ErrorDeviceLost) return false;
    if (level != gfx::ErrorDeviceNotReset) return true;

    // Everything in the device's default pool goes before the reset.
    RendererSystem* renderer = RendererSystem::existing();
    if (renderer) renderer->onLostDevice();
    CMesh::releaseAllBuffers();
    if (effect) effect->onLostDevice();
    if (smallFont) smallFont->onLostDevice();

    if (gfx::failed(device->reset(&presentParameters))) {
        releaseGraphics();
        window::unregisterClass("Launcher");
        gameRunning = false;
        exitStatus = 1;
        window::postQuitMessage(0);
        return false;
    }

    if (effect) effect->onResetDevice();
    if (smallFont) smallFont->onResetDevice();
    if (renderer) renderer->onResetDevice();
    CMesh::restoreAllBuffers();
    setDefaultRenderStates();
    return true;
}
