/*
 * Brings up the game window and the Direct3D 9 device, hands each step, frame and typed character
 * to the current game state, and takes the graphics down again. Initialisation goes from window to
 * Direct3D object to device, then to the singletons, fonts and render states that need the device,
 * and ends by entering the first game state. The shared `device` pointer is null before creation
 * succeeds and after release, and rendering checks it. Teardown runs the other way, with objects
 * made on the device going before the device.
 */
#include "core/Application.h"

#include <string>

#include "core/GameStateManager.h"
#include "core/Singletons.h"
#include "core/WindowProcedure.h"
#include "core/input/InputManager.h"
#include "core/sound/SoundSystem.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/RendererSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

Application application;

Application::Application() = default;

Application::~Application() {
    // The managers and caches were made after this global object, so the runtime has destroyed
    // them by now, each releasing what it held while the device was still here: only the device
    // itself may be left.
    releaseDevice();
    window::unregisterClass("Launcher");
}

void Application::initD3D() {
    if (launcherWindow) {
        window::destroyWindow(launcherWindow);
        launcherWindow = nullptr;
        // The launcher's destruction cleared both run flags.
        gameRunning = true;
    }
    // A failure ends the program before the main loop, with exit status 1.
    auto fail = [this](const std::string& text) {
        // Only reports and sets flags; the caller's `return fail(...)` is what leaves initD3D.
        // Whatever was already created stays in its member for releaseDevice to find.
        window::messageBox(gameWindow, text, "InitD3D()", window::MbOk);
        gameRunning = false;
        exitStatus = 1;
    };
    window::initCommonControls();
    window::registerClass(window::WindowClass{"Game", windowProcedure, 101});

    // Starts as the wanted client area and is widened by whatever frame the style has. The size
    // passed on is right - left and bottom - top, because a frame would push left and top below 0.
    // A plain popup has no frame, so 800 x 600 stays 800 x 600.
    window::Rect rect{0, 0, width, height};
    const unsigned style = window::StylePopup | window::StyleVisible;
    window::adjustWindowRect(rect, style, false);
    gameWindow = window::createWindow(0, "Game", "Duskwend", style, 0, 0, rect.right - rect.left,
                                      rect.bottom - rect.top, nullptr, 0);
    if (!gameWindow) {
        return fail("The game window (" + std::to_string(width) + " x " + std::to_string(height) +
                    ") could not be opened: " + window::getLastErrorText());
    }
    InputManager::getInstance()->setMouseWindow(gameWindow);

    direct3D = gfx::direct3DCreate9(gfx::sdkVersion);
    if (!direct3D) return fail("Direct3DCreate9() failed!");

    presentParameters = gfx::PresentParameters{};
    presentParameters.backBufferWidth = static_cast<unsigned>(width);
    presentParameters.backBufferHeight = static_cast<unsigned>(height);
    presentParameters.backBufferFormat = backBufferFormat;
    // Direct3D 9 treats a count of 0 as one back buffer.
    presentParameters.backBufferCount = 0;
    presentParameters.swapEffect = gfx::SwapEffectDiscard;
    presentParameters.deviceWindow = gameWindow;
    presentParameters.windowed = fullscreen == 0;
    presentParameters.enableAutoDepthStencil = true;
    presentParameters.autoDepthStencilFormat = depthFormat;
    // Presenting does not wait for the display's refresh, so it does not limit the frame rate.
    presentParameters.presentationInterval = gfx::PresentIntervalImmediate;

    if (gfx::failed(direct3D->createDevice(0, gfx::DeviceTypeHal, gameWindow,
                                           static_cast<unsigned>(behaviourFlags), &presentParameters,
                                           &device)))
        return fail("CreateDevice() failed!");

    // From here on the device exists. The state change comes last so that the first state starts
    // with singletons, fonts and render states in place.
    createSingletons();
    window::showCursor(false);
    createFonts();
    setDefaultRenderStates();
    GameStateManager::getInstance().changeState(GameStateManager::FirstLoad);
}

// Needs a live device. Direct3D 9 puts these states back to its own defaults when a device is
// reset, so they must be set again after a reset.
void Application::setDefaultRenderStates() {
    device->setRenderState(gfx::RsLighting, 0);
    device->setRenderState(gfx::RsCullMode, gfx::CullClockwise);
    device->setRenderState(gfx::RsZEnable, 1);
    device->setRenderState(gfx::RsFillMode, gfx::FillSolid);
    device->setRenderState(gfx::RsAlphaBlendEnable, 1);
    // Result = source * alpha + destination * (1 - alpha): at alpha 0.25, a quarter of the new
    // colour over three quarters of the old.
    device->setRenderState(gfx::RsSrcBlend, gfx::BlendSrcAlpha);
    device->setRenderState(gfx::RsDestBlend, gfx::BlendInvSrcAlpha);
    device->setRenderState(gfx::RsBlendOp, gfx::BlendOpAdd);
    device->setRenderState(gfx::RsAlphaTestEnable, 1);
    for (unsigned sampler = 0; sampler < 8; ++sampler) {
        device->setSamplerState(sampler, gfx::SampMinFilter, gfx::FilterLinear);
        device->setSamplerState(sampler, gfx::SampMagFilter, gfx::FilterLinear);
        device->setSamplerState(sampler, gfx::SampMipFilter, gfx::FilterAnisotropic);
        device->setSamplerState(sampler, gfx::SampMaxAnisotropy, static_cast<unsigned>(anisotropy));
    }
    // Vertices are a position and one texture coordinate pair, with no normal, which fits lighting
    // being off.
    device->setFVF(gfx::FvfXyz | gfx::FvfTex1);
}

void Application::releaseGraphics() {
    releaseDeviceObjects();
    releaseDevice();
}

void Application::releaseDeviceObjects() {
    // Asks for a renderer that already exists, so teardown does not depend on one having been
    // made.
    if (RendererSystem* renderer = RendererSystem::existing()) renderer->releaseDeviceObjects();
    releaseEffect();
    MeshCache::getInstance().clear();
    TextureManager::getInstance().clear();
}

// Each pointer is cleared after its release, so a second call, such as the destructor's after
// releaseGraphics, finds nothing left to release. The device goes before the Direct3D object that
// created it.
void Application::releaseDevice() {
    releaseEffect();
    releaseFont();
    if (device) {
        device->release();
        device = nullptr;
    }
    if (direct3D) {
        direct3D->release();
        direct3D = nullptr;
    }
    window::unregisterClass("Game");
}

void Application::update(float dt) {
    // Input comes first so that the game state works with this step's input rather than the
    // previous one's.
    InputManager::getInstance()->update(dt);
    SoundSystem::getInstance().update(dt);
    GameStateManager::getInstance().update(dt);
}

void Application::render() {
    if (!device) return;
    // A count of 0 with no rectangles clears the whole target; depth 1.0 is the farthest value, so
    // the first thing drawn at any pixel passes a nearer-wins test.
    device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer | gfx::ClearStencil, 0, 1.0f, 0);
    // endScene may only follow a beginScene that succeeded. If it fails, the frame is still
    // presented, showing just the cleared target.
    if (gfx::succeeded(device->beginScene())) {
        GameStateManager::getInstance().render();
        device->endScene();
    }
    device->present(nullptr, nullptr, nullptr, nullptr);
}

void Application::onChar(int code) { GameStateManager::getInstance().onChar(code); }
