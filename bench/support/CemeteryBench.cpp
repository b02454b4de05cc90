#include "support/CemeteryBench.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Application.h"
#include "core/World.h"
#include "platform/gfx/Device.h"

namespace gfx = platform::gfx;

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
