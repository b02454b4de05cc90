#include "support/CemeteryBench.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "core/Application.h"
#include "core/World.h"
#include "platform/gfx/Device.h"
#include "platform/window/Window.h"

namespace gfx = platform::gfx;
namespace window = platform::window;

void openCemetery(const char* benchmarkName) {
    static bool open = false;
    if (open) return;
    std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run");
    World::getInstance()->levelName = "cementerio";
    application.width = 800;
    application.height = 600;
    application.fullscreen = 0;
    application.gameRunning = true;
    application.initD3D();
    if (!application.device) {
        std::fprintf(stderr, "%s: no display or device (run under Xvfb)\n", benchmarkName);
        std::exit(1);
    }
    // The loading state enters the World, which loads the level; the camera settles behind the player.
    for (int i = 0; i < 120; ++i) application.update(1.0f / 60.0f);
    open = true;
}

void finishFrame() {
    gfx::Device* device = application.device;
    static gfx::Surface* copy = nullptr;
    if (!copy) device->createOffscreenPlainSurface(800, 600, gfx::FormatA8R8G8B8, gfx::PoolSystemMem, &copy, nullptr);
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, 0, &back);
    device->getRenderTargetData(back, copy);
    back->release();
}

bool focusGameWindow() {
    const std::string command = "xdotool search --pid " + std::to_string(getpid()) +
                                " --name '^Duskwend$' windowfocus --sync >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    for (int i = 0; i < 2500 && window::getFocus() != application.gameWindow; ++i) {
        window::Message message;
        while (window::peekMessage(message)) {
            window::translateMessage(message);
            window::dispatchMessage(message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return window::getFocus() == application.gameWindow;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
