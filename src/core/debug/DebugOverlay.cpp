// The debug overlay: the frame rate, the world time, the render switches, the physics view,
// the light and bloom levels, the triggers and the share of each system in the update, as
// text over the picture, then the debug drawings of the systems that have them. The player's
// life is left out while the level has no player.
#include <cstdint>

#include "core/Application.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/physics/PhysicsSystem.h"
#include "core/script/TriggerSystem.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/WaypointGraph.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/clock/Clock.h"

namespace {

constexpr uint32_t red = 0x96FF0000;
constexpr uint32_t cyan = 0x9600FFFF;
constexpr uint32_t white = 0x96FFFFFF;

// Alpha 0x96, green growing with the frame rate up to 60, red the rest.
uint32_t frameRateColour(double fps) {
    double share = fps / 60.0;
    if (!(share > 0.0)) share = 0.0;
    if (share > 1.0) share = 1.0;
    const uint32_t green = uint32_t(255.0 * share);
    return 0x96000000u | (255u - green) << 16 | green << 8;
}

const char* const drawModeNames[4] = {"draw mode - deferred", "draw mode - forward", "draw mode - wireframe",
                                      "draw mode - render targets"};

const char* const systemNames[DebugFlags::systemTimeCount] = {
    "CameraSystem", "AutomatSystem", "AnimationSystem", "ShadowSystem", "RendererSystem",
    "BTSystem",     "TriggerSystem", "PhysicsSystem",   "SoundSystem",
};

}  // namespace

void DebugFlags::renderOverlay() {
    if (!debugMode) return;
    const double now = double(platform::clock::processClock());
    const double elapsed = now - lastOverlayTime;
    lastOverlayTime = now;
    // Two frames within the same millisecond give no rate; the last one stands.
    if (elapsed > 0) fps = 1000.0 / elapsed;

    const float W = float(application.width), H = float(application.height);
    drawDebugText(W * 0.025f, H * 0.025f, red, "DEBUG MODE");
    drawDebugText(W * 0.05f, H * 0.075f, cyan, "STATS");
    drawDebugText(W * 0.075f, H * 0.1f, frameRateColour(fps), "fps - %.0f", fps);
    drawDebugText(W * 0.075f, H * 0.125f, white, "%s - %.0f", "world time", double(World::getInstance()->worldTime));
    drawDebugText(W * 0.075f, H * 0.15f, white, "%s - %f", "time elapsed", elapsed);
    drawDebugText(W * 0.05f, H * 0.2f, cyan, "RENDER");
    drawDebugText(W * 0.075f, H * 0.225f, white, "%s", drawModeNames[((drawMode % 4) + 4) % 4]);
    drawDebugText(W * 0.075f, H * 0.25f, white, "drawn objects - %d", drawnObjects);
    drawDebugText(W * 0.075f, H * 0.275f, white, "%s", postFxOn ? "post fx - enabled" : "post fx - disabled");
    drawDebugText(W * 0.075f, H * 0.3f, white, "%s", lightsOn ? "lights - enabled" : "lights - disabled");
    drawDebugText(W * 0.075f, H * 0.325f, white, "%s", particlesOn ? "particles - enabled" : "particles - disabled");
    drawDebugText(W * 0.05f, H * 0.375f, cyan, "OTHER");
    drawDebugText(W * 0.075f, H * 0.4f, white, "debug bullet mode - %d", physicsDebugMode);
    if (Entity* player = World::getInstance()->player)
        if (auto* life = EntityManager::getInstance().getComponent<PlayerControllerComponent>(player))
            drawDebugText(W * 0.075f, H * 0.425f, white, "player life - %.2f", double(life->life));
    drawDebugText(W * 0.075f, H * 0.45f, white, "light level - %.2f", double(1.0f / effectFloat("AmbientReductionFactor")));
    drawDebugText(W * 0.075f, H * 0.475f, white, "bloom level - %.2f", double(effectFloat("BloomIntensity")));
    // Off as well while the compass shows a chase, which holds the trigger checks back.
    const bool checking = triggersOn && !TriggerSystem::getInstance().isChaseReported();
    drawDebugText(W * 0.075f, H * 0.55f, white, "%s", checking ? "triggers: ON" : "triggers: OFF");

    drawDebugText(W * 0.77f, H * 0.025f, cyan, "UPDATE TIMES");
    const double updateTime = lapStart - frameStart;
    drawDebugText(W * 0.8f, H * 0.05f, white, "update time - %.5f", updateTime);
    for (int i = 0; i < systemTimeCount; ++i) {
        // An update shorter than the timer's millisecond shows no shares.
        const double share = updateTime > 0 ? systemTimes[i] / updateTime * 100.0 : 0.0;
        drawDebugText(W * 0.8f, H * (0.075f + 0.025f * float(i)), white, "%s - %.2f", systemNames[i], share);
    }

    if (graphDebugDraw) WaypointGraph::getInstance().renderDebug(0xFFFFFF00, 0xFF00FF00);
    if (automatDebugDraw)
        if (Entity* player = World::getInstance()->player)
            if (auto* automat = EntityManager::getInstance().getComponent<AutomatComponent>(player)) automat->renderDebug();
    if (aiDebugDraw) BTSystem::getInstance().renderDebug();
    CameraSystem::getInstance().drawDebugInfo();
    if (physicsDebugMode != 0)
        if (btDiscreteDynamicsWorld* world = PhysicsSystem::getInstance().getWorld()) world->debugDrawWorld();
    drawnObjects = 0;
}
