/*
 * Drives the real game loop on simulated time: both clock sources read the fixture's counter,
 * which moves only when a pass is run. Starting a level, fading it in and waiting for focus are
 * all built on that pass. Render targets are read back through a system-memory copy.
 */
#include "support/GameFrames.h"

#include <chrono>
#include <cstring>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/World.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Device.h"
#include "platform/window/Window.h"
#include "support/GameStateFrame.h"
#include "support/GameWindow.h"
#include "support/XWindows.h"

namespace gfx = platform::gfx;

void GameFrames::SetUp() {
    platform::clock::setTickSource([this] { return now; });
    platform::clock::setTimerSource([this] { return now; });
}

void GameFrames::TearDown() {
    application.releaseGraphics();
    if (application.gameWindow) platform::window::destroyWindow(application.gameWindow);
    // The sources captured this fixture, so they are cleared before it is destroyed; a later clock
    // read would otherwise use a dead counter.
    platform::clock::setTickSource({});
    platform::clock::setTimerSource({});
}

// The level name is set before any pass runs. Twenty passes of 100 ms then move the clock by 2 s,
// past the end of the fade.
bool GameFrames::start(const std::string& level) {
    World::getInstance()->levelName = level;
    if (!openGameWindow(W, H)) return false;
    // The fade from black takes 1.275 s of rendered time.
    for (int i = 0; i < 20; ++i) pass();
    return GameStateManager::getInstance().currentState() == World::getInstance();
}

void GameFrames::pass() {
    now += 100;
    // A result of -1 means run again at the same tick; the gameRunning test keeps a game that has
    // ended from looping here forever.
    while (application.runPass(clock) == -1 && application.gameRunning) {}
}

bool GameFrames::focusGameWindow() {
    const std::string id = findWindow(platform::window::getWindowText(application.gameWindow));
    if (id.empty()) return false;
    focusWindow(id);
    // The window library hands a new focus on only after a short while of its own (long on a
    // loaded machine).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The limit is real time, while each pass moves the game's clock by 100 ms, so a long wait
    // also ages the game.
    while (platform::window::getFocus() != application.gameWindow) {
        if (std::chrono::steady_clock::now() > end) return false;
        pass();
    }
    // One more pass lets the focus message reach the game's input.
    pass();
    return true;
}

std::vector<uint32_t> GameFrames::frame() { return renderGameStateFrame(); }

namespace {

// T must be as wide as one texel of the format, four bytes for both uses below. A null target or a
// failed surface or transfer gives an empty vector.
template <class T>
std::vector<T> readBack(gfx::Texture* target, int format) {
    gfx::Device* device = application.device;
    std::vector<T> texels;
    gfx::Surface* level = nullptr;
    if (!target || gfx::failed(target->getSurfaceLevel(0, &level))) return texels;
    gfx::Surface* copy = nullptr;
    device->createOffscreenPlainSurface(level->width(), level->height(), format, gfx::PoolSystemMem, &copy, nullptr);
    if (copy && gfx::succeeded(device->getRenderTargetData(level, copy))) {
        texels.resize(size_t(level->width()) * level->height());
        std::memcpy(texels.data(), copy->bytes(), texels.size() * sizeof(T));
    }
    if (copy) copy->release();
    level->release();
    return texels;
}

}  // namespace

std::vector<uint32_t> GameFrames::readTarget(gfx::Texture* target) {
    return readBack<uint32_t>(target, gfx::FormatA8R8G8B8);
}

std::vector<float> GameFrames::readDepth(gfx::Texture* target) { return readBack<float>(target, gfx::FormatR32F); }
