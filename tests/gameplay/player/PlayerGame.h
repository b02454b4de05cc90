#pragma once
// The game as a person plays the player: the player's test level started through the launcher's
// "Start", the game window given the keyboard, and xdotool's key and mouse events into it; the
// main loop's passes run on the test's clock, each after a moment for the display's events to
// come in. Helpers wait for states, never for times.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/PlayerPlayground.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "support/GameFrames.h"
#include "support/GameProcess.h"
#include "support/LevelFolder.h"
#include "support/PixelDifference.h"

class PlayerGame : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        folder = std::make_unique<LevelFolder>();
        folder->writePlateMesh("test/plate.mesh", 4);
        folder->writePlateMesh("test/wall.mesh", 1);
        folder->writeScene("playground", player_level::playgroundScene);
        prepare();
        ASSERT_TRUE(start("playground"));
        ASSERT_NE(automaton(), nullptr);
        window = commandOutput("xdotool search --pid " + std::to_string(getpid()) + " --name '^Duskwend$' | tail -n 1");
        ASSERT_FALSE(window.empty()) << "the game window is on the display";
        xdo("windowfocus --sync " + window);
        xdo("mousemove --window " + window + " " + std::to_string(W / 2) + " " + std::to_string(H / 2));
        for (int i = 0; i < 5; ++i) step();
    }
    void TearDown() override {
        xdo("keyup w shift e q space");
        xdo("mouseup 1");
        xdo("mouseup 3");
        GameFrames::TearDown();
        folder.reset();
    }
    // What a test sets up before the game starts.
    virtual void prepare() {}

    void xdo(const std::string& arguments) { commandOutput("xdotool " + arguments + " 2>/dev/null"); }
    // One pass of the main loop, with a moment for the display's events to come in.
    void step() {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pass();
    }
    bool passUntil(const std::function<bool()>& condition, int limit = 100) {
        for (int i = 0; i < limit && !condition(); ++i) step();
        return condition();
    }
    bool waitForState(const std::string& state, int limit = 100) {
        return passUntil([&] { return automaton()->getState() == state; }, limit);
    }

    Entity* player() { return World::getInstance()->player; }
    AUTPlayer* automaton() {
        auto* component = player() ? EntityManager::getInstance().getComponent<AutomatComponent>(player()) : nullptr;
        return component ? static_cast<AUTPlayer*>(component->automat) : nullptr;
    }
    ShadowActionsComponent* shadow() { return automaton()->shadowActions; }
    PlayerControllerComponent* life() { return automaton()->playerController; }
    btVector3 position() { return *automaton()->transform->getPosition(); }
    Camera* camera() { return CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera()); }

    // Pixels that differ between two pictures by more than a little in some channel.
    static int changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        return ::changedPixels(a, b, 24);
    }
    // Pixels of the reticle's colours (pale violet or red) within 24 pixels of the centre.
    static int reticlePixels(const std::vector<uint32_t>& picture) {
        int n = 0;
        for (int y = H / 2 - 24; y < H / 2 + 24; ++y)
            for (int x = W / 2 - 24; x < W / 2 + 24; ++x) {
                const uint32_t p = picture[size_t(y) * W + size_t(x)];
                const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
                const bool pale = r > 140 && b > 160 && g > 120, red = r > 150 && g < 90 && b < 110;
                n += pale || red;
            }
        return n;
    }
    // Aims down at the ground ahead, with the aim held, until the aim ray finds a target (one a
    // teleport may go to, when asked).
    bool aimAtTheGround(bool forTeleport = true) {
        xdo("mousedown 3");
        if (!waitForState("idleShadow")) return false;
        const float start = camera()->getForward().y;
        int direction = 1;
        auto aimed = [&] { return shadow()->targetFound && (shadow()->targetValid || !forTeleport); };
        for (int i = 0; i < 40 && !aimed(); ++i) {
            xdo("mousemove_relative -- 0 " + std::to_string(60 * direction));
            step();
            if (i == 3 && camera()->getForward().y > start) direction = -1;
        }
        return aimed();
    }

    std::unique_ptr<LevelFolder> folder;
    std::string window;
};

