#include "core/World.h"

#include <string>

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "core/debug/DebugFlags.h"
#include "core/debug/DeveloperConsole.h"
#include "core/entity/EntityManager.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/ConfigManager.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/AwarenessCompass.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/AutomatSystem.h"
#include "gameplay/player/PlayerLocomotion.h"
#include "gameplay/player/PlayerStateSources.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/AnimationSystem.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/RendererSystem.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"

namespace {

double timerSeconds() { return platform::clock::timeGetTime() / 1000.0; }

// The real seconds since `last`, which becomes now; a gap of over 2 s counts as none.
float secondsSince(double& last) {
    const double now = timerSeconds();
    float elapsed = float(now - last);
    if (elapsed > 2.0f) elapsed = 0.0f;
    last = now;
    return elapsed;
}

// Milliseconds since the lap began go to the system's slot, and the next lap begins.
void endLap(DebugFlags::SystemTime slot) {
    DebugFlags& flags = DebugFlags::getInstance();
    flags.systemTimes[slot] = double(platform::clock::timeGetTime()) - flags.lapStart;
    flags.markLapStart();
}

}  // namespace

World* World::getInstance() {
    static World* instance = new World;
    return instance;
}

World::World() {
    ConfigManager& config = ConfigManager::getInstance();
    config.applyLauncherSettings();
    levelName = config.initScene;
    if (application.debug) DebugFlags::getInstance().debugAllowed = true;
}

void World::enter() {
    specialVision = false;
    loadLevel();
}

void World::loadLevel() {
    setPlayer(nullptr);
    CameraSystem& cameras = CameraSystem::getInstance();
    cameras.setFadeInstant(true);
    // No intro sequence runs yet in a level that is just loading, so nothing holds the camera.
    cameras.setIntroLock(false);
    TSceneManager* loader = TSceneManager::getInstance();
    if (!loader->xmlParseFile("data/scenes/" + levelName + ".xml")) {
        // The message box says only that the level is missing or broken; this says which, and where.
        debugPrintf("%s\n", loader->lastErrorPlace.c_str());
        const std::string text = "No se ha encontrado el archivo scenes/" + levelName + ".xml o bien contiene errores";
        fatalError(text.c_str());
    }
    // The player's automaton has started the player's cycles; every other character of the level
    // stands in its level-start pose (the guards idle) until its tree changes its cycle.
    EntityManager& entities = EntityManager::getInstance();
    for (auto [entity, animation] : entities.getComponents<AnimationComponent>())
        if (!entities.getComponent<AutomatComponent>(entity)) animation->reset();

    const float aspect = float(application.width) / float(application.height);
    const Vector3 eye(0, 20, 30), target(0, 0, 0);
    EntityFactory& factory = EntityFactory::getInstance();
    Entity* gameplay = factory.createCamera(Camera::ThirdPerson, &eye, &target, 65, aspect, 0.25f, 300);
    cameras.setGameplayCamera(gameplay);
    cameras.setActiveCamera(gameplay);
    if (Camera* camera = CameraSystem::getCamera(gameplay))
        if (auto* controller = dynamic_cast<CameraController3rd*>(camera->controller)) {
            // Without a player the camera has nobody to follow and stays where it was made.
            controller->setTarget(player);
            controller->reset();
        }
    cameras.setDebugCamera(factory.createCamera(Camera::FreeDebug, &eye, &target, 65, aspect, 0.25f, 300));
    cameras.setRailCamera(factory.createCamera(Camera::NoController, &eye, &target, 65, aspect, 0.25f, 300));

    SoundSystem& sound = SoundSystem::getInstance();
    sound.playMusic("wind", "data/sfx/wind.wav", "wind", 0, 0.15f, true);
    worldTime = 0;
    lastUpdateTime = lastRenderTime = timerSeconds();
    // The goddess waits in the cemetery, before the fade-in; the crow waits everywhere until
    // the player summons it.
    if (levelName == "cementerio" || levelName == "cementerio_0") factory.createGoddess();
    cameras.setLoadingScreen(false);
    cameras.toggleFadeToBlack();
    crow = factory.createCrow();
    crow->active = false;
    if (levelName == "aldea") {
        sound.playMusic("aldea", "data/music/aldea.mp3", "aldea", 0, 0.25f, true);
        factory.createCinematicSequence(52);
    } else if (levelName == "patio") {
        sound.playMusic("patio", "data/music/patio.wav", "patio", 0, 0.25f, true);
    } else if (levelName == "cementerio") {
        if (cemeteryTrigger) LuaManager::getInstance()->runString("trigger028()");
        // The camera is held still only while the intro sequence runs: the sequence takes the
        // lock when it starts (lockCameraForIntro) and frees it at the player's birth. Without
        // the sequence the level is played with the camera free.
    }
    // The story that a level begins where the player stands (the cemetery's birth) starts with
    // the load, so that the level's first frame already comes from the camera it sets.
    if (DebugFlags::getInstance().triggersOn) TriggerSystem::getInstance().checkAtLevelStart();
}

void World::lockCameraForIntro() {
    if (!DebugFlags::getInstance().debugAllowed) CameraSystem::getInstance().setIntroLock(true);
}

void World::unloadLevel() {
    MeshCache::getInstance().clear();
    PhysicsSystem::getInstance().clear();
    EntityManager::getInstance().destroyAllEntities();
    crow = nullptr;
    CameraSystem& cameras = CameraSystem::getInstance();
    cameras.clearRails();
    cameras.endLevelSequences();
    LightManager::getInstance().clear();
    TriggerSystem::getInstance().clearRemovals();
    BTSystem::getInstance().clear();
    FadeManager::getInstance().clear();
}

void World::update(float dt) {
    frameDt = secondsSince(lastUpdateTime);
    worldTime += dt;
    if (levelChangeRequested) {
        unloadLevel();
        loadLevel();
        levelChangeRequested = false;
    }
    if (respawnRequested) respawn();

    DebugFlags& flags = DebugFlags::getInstance();
    flags.markFrameStart();
    // While the developer console is open nothing below runs.
    if (flags.debugAllowed) {
        DeveloperConsole& console = DeveloperConsole::getInstance();
        console.update();
        if (console.open) return;
    }
    CameraSystem& cameras = CameraSystem::getInstance();
    if (!cameras.isDebugCameraActive()) runSystems(dt);
    cameras.updateActiveCamera(dt);
    endLap(DebugFlags::CameraSystemTime);
    flags.systemTimes[DebugFlags::SoundSystemCpu] = SoundSystem::getInstance().getCpuUsage();
    flags.handleDebugKeys(dt);
    RendererSystem::getInstance().update(dt);
    endLap(DebugFlags::RendererSystemTime);
}

// The world's systems in their order. The player's automaton's lap also holds the lights and the
// fades before it.
void World::runSystems(float dt) {
    DebugFlags& flags = DebugFlags::getInstance();
    LightManager::getInstance().updateLights(dt);
    FadeManager::getInstance().update(dt);
    AutomatSystem::getInstance().update(dt);
    endLap(DebugFlags::AutomatSystemTime);
    ShadowSystem::getInstance().update(dt);
    endLap(DebugFlags::ShadowSystemTime);
    PhysicsSystem::getInstance().getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    endLap(DebugFlags::PhysicsSystemTime);
    if (!flags.aiPaused) {
        BTSystem::getInstance().update(dt);
        endLap(DebugFlags::BTSystemTime);
    }
    if (!flags.animationPaused) {
        AnimationSystem::getInstance().update(dt);
        endLap(DebugFlags::AnimationSystemTime);
    }
    if (flags.triggersOn) {
        TriggerSystem::getInstance().update(dt);
        endLap(DebugFlags::TriggerSystemTime);
    }
}

void World::render() {
    renderDt = secondsSince(lastRenderTime);
    if (platform::gfx::Device* device = application.device) {
        Matrix identity;
        device->setTransform(platform::gfx::TsWorld, matrixIdentity(&identity));
    }
    CameraSystem& cameras = CameraSystem::getInstance();
    cameras.updateRails();
    RendererSystem::getInstance().renderFrame();
    DebugFlags& flags = DebugFlags::getInstance();
    if (flags.debugAllowed) DeveloperConsole::getInstance().render();
    // Unless the rail camera is showing: the player's aim marker, then the awareness compass.
    if (!cameras.isRailCameraActive()) {
        if (auto* shadow = player ? EntityManager::getInstance().getComponent<ShadowActionsComponent>(player) : nullptr)
            shadow->drawAimReticle();
        AwarenessCompass::getInstance().render();
    }
    cameras.drawLetterbox();
    cameras.drawFade();
    cameras.drawTitleLogo();
    cameras.drawCredits();
    cameras.drawSubtitles();
    flags.renderOverlay();
}

void World::onChar(int code) {
    // Backspace respawns, unless the developer console is open (it erases there); Tab toggles
    // debug mode where debugging is allowed.
    if (code == 8) {
        if (!DebugFlags::getInstance().debugAllowed || !DeveloperConsole::getInstance().open) respawnRequested = true;
    } else if (code == 9) {
        if (DebugFlags::getInstance().debugAllowed) setDebugMode(!isDebugMode());
    }
}

void World::respawn() {
    EntityManager& entities = EntityManager::getInstance();
    for (auto [entity, controller] : entities.getComponents<CharacterControllerComponent>()) {
        (void)controller;
        if (!entity->active) continue;
        // Dead enemies lie where they fell.
        const Component* enemy = entities.getComponent("EnemyDataComponent", entity);
        if (enemy && !enemy->enabled) continue;
        if (EntityManager::ComponentSet* components = entities.getComponentsOfEntity(entity))
            for (Component* component : *components) component->reset();
    }
    CameraSystem& cameras = CameraSystem::getInstance();
    Entity* gameplay = cameras.getGameplayCamera();
    // The gameplay camera comes back behind the player, and shows at once unless a rail of the
    // story holds the screen (the title's, say): that rail goes on, and the rails hand over to
    // the gameplay camera when they end, as they would have.
    cameras.setActiveCamera(cameras.isRailHoldingTheScreen() ? cameras.getRailCamera() : gameplay);
    if (Camera* camera = CameraSystem::getCamera(gameplay))
        if (camera->controller) camera->controller->reset();
    ShadowSystem::getInstance().clear();
    respawnRequested = false;
}

void World::setPlayerLocked(bool locked) {
    DebugFlags::getInstance().playerLocked = locked;
    AutomatSystem::getInstance().setPlayerLocked(locked);
}

bool World::toggleDebugCamera(bool copyPose) {
    const bool debugShowing = CameraSystem::getInstance().toggleDebugCamera(copyPose);
    DebugFlags::getInstance().playerLocked = debugShowing;
    return debugShowing;
}

Entity* World::toggleKillCamera() { return CameraSystem::getInstance().toggleKillCamera(); }

void World::toggleDeathCamera() { CameraSystem::getInstance().toggleDeathCamera(); }

void World::toggleSpecialVision() {
    specialVision = !specialVision;
    if (specialVision && application.effect) application.effect->setFloat("WiggleTime", worldTime);
}

void World::setPlayer(Entity* entity) {
    player = entity;
    PlayerLocomotion::getInstance().setPlayer(entity);
    installPlayerStateSources();
}

void World::summonCrow() {
    if (!crow) return;
    crow->active = true;
    if (Component* tree = EntityManager::getInstance().getComponent("BTComponent", crow)) tree->reset();
}

void World::hideCrow() {
    if (crow) crow->active = false;
}

bool World::isDebugMode() const { return DebugFlags::getInstance().debugMode; }

bool World::setDebugMode(bool on) { return DebugFlags::getInstance().setDebugMode(on); }
