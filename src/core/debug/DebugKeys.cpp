// The debug keys, read as virtual-key codes while debug mode is on: draw modes, the physics
// view, the effect switches, the shader reload, the debug camera, and the ambient light and
// bloom levels of the effect while P, O, K or L is held.
#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/input/InputManager.h"
#include "core/physics/PhysicsSystem.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Effect.h"

namespace {

// The value the physics world's debug drawer takes for each of the overlay's modes.
constexpr int bulletDrawerModes[4] = {0, 3, 1, 2};

// Moves an effect float by delta; a result at or below 0 becomes 0.1.
void nudgeEffectFloat(const char* name, float delta, bool keepPositive) {
    float value = DebugFlags::effectFloat(name) + delta;
    if (keepPositive && value <= 0.0f) value = 0.1f;
    if (application.effect) application.effect->setFloat(name, value);
}

}  // namespace

float DebugFlags::effectFloat(const char* name) {
    float value = 1.0f;
    if (!application.effect || platform::gfx::failed(application.effect->getFloat(name, &value))) return 1.0f;
    return value;
}

void DebugFlags::cycleBulletDebugMode() {
    physicsDebugMode = (physicsDebugMode + 1) % 4;
    if (btDiscreteDynamicsWorld* world = PhysicsSystem::getInstance().getWorld())
        if (btIDebugDraw* drawer = world->getDebugDrawer()) drawer->setDebugMode(bulletDrawerModes[physicsDebugMode]);
}

void DebugFlags::handleDebugKeys(float seconds) {
    if (!debugMode) return;
    InputManager& input = *InputManager::getInstance();
    if (input.isKeyPressedRepeat('1')) {
        drawMode = (drawMode + 1) % 4;
    } else if (input.isKeyPressedRepeat('2')) {
        cycleBulletDebugMode();
    } else if (input.isKeyPressedRepeat('3')) {
        postFxOn = !postFxOn;
    } else if (input.isKeyPressedRepeat('4')) {
        lightsOn = !lightsOn;
    } else if (input.isKeyPressedRepeat('5')) {
        particlesOn = !particlesOn;
    } else if (input.isKeyPressedRepeat('6')) {
        automatDebugDraw = !automatDebugDraw;
    } else if (input.isKeyPressedRepeat('9')) {
        RendererSystem::getInstance().reloadShaders();
    } else if (input.isKeyPressedRepeat('0')) {
        World::getInstance()->toggleDebugCamera(true);
    } else if (input.isKeyDown('P')) {
        nudgeEffectFloat("AmbientReductionFactor", -seconds, true);
    } else if (input.isKeyDown('O')) {
        nudgeEffectFloat("AmbientReductionFactor", seconds, false);
    } else if (input.isKeyDown('K')) {
        nudgeEffectFloat("BloomIntensity", -seconds, true);
    } else if (input.isKeyDown('L')) {
        nudgeEffectFloat("BloomIntensity", seconds, false);
    }
}
