#pragma once
// The one application object: launcher choices, the game window, the graphics device and the
// effect, read directly by every subsystem through the global `application`.
#include "core/StepClock.h"
#include "platform/gfx/PresentParameters.h"
#include "platform/window/Window.h"

namespace platform::gfx {
class Direct3D;
class Device;
class Effect;
class Font;
}  // namespace platform::gfx

class Application {
public:
    // Sets the defaults; the launcher window is built by createLauncherWindow.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Launcher and "settings.cfg".
    void createLauncherWindow();
    void loadSettings();
    void saveSettings();
    // Says that "settings.cfg" could not be written (with the system's reason, when known).
    void reportUnsavedSettings(int error);

    // Game window and device.
    void initD3D();
    void createFonts();
    void setDefaultRenderStates();
    bool checkDevice();
    void loadEffect(const char* path);
    void releaseEffect();
    // Everything the game made on the device (the renderer's objects, the effect, meshes and
    // textures), then the device itself.
    void releaseGraphics();
    void releaseDeviceObjects();
    // The effect, the font, the device and the Direct3D object, each only when present.
    void releaseDevice();
    void releaseFont();

    // One fixed step, one frame, one typed character.
    void update(float dt);
    void render();
    void onChar(int code);

    // The launcher loop then the main loop; returns the process exit status.
    int winMain();
    // One pass of the main loop: a window message, or the device test, the fixed steps due and
    // one frame. Returns the number of steps run, or -1 when the pass did no game work.
    int runPass(StepClock& clock);

    platform::gfx::Effect* effect = nullptr;
    bool launcherRunning = true;
    bool gameRunning = false;
    platform::window::Handle launcherWindow = nullptr;
    platform::window::Handle gameWindow = nullptr;

    // Launcher controls, in creation order of their rows.
    platform::window::Handle startButton = nullptr;
    platform::window::Handle cancelButton = nullptr;
    platform::window::Handle labels[8] = {};
    platform::window::Handle lists[8] = {};

    platform::gfx::Direct3D* direct3D = nullptr;
    platform::gfx::Device* device = nullptr;
    platform::gfx::PresentParameters presentParameters;
    int fullscreen = 0;
    int width = 800;
    int height = 600;
    int behaviourFlags = 64;
    int anisotropy = 0;
    int backBufferFormat = platform::gfx::FormatA8R8G8B8;
    int depthFormat = platform::gfx::FormatD24S8;
    platform::gfx::Font* smallFont = nullptr;
    int subtitles = 0;
    int invertX = 0;
    int invertY = 0;
    int level = 0;
    int debug = 0;

    // Non-zero when a failure (no window, no device) ended the program.
    int exitStatus = 0;
};

extern Application application;
