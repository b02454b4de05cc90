/*
 * Decides which camera entity shows and gives the rail camera its poses. Once per rendered frame
 * updateRails starts the next queued rail or steps the running one, then hands the active camera
 * to the device. Rails and kill cameras share the one rail camera: killCameraShown is true while a
 * kill camera has it, and starting a rail clears it. killToggleOpen pairs the two toggles of a
 * kill, whether or not a shot could be shown.
 */
#include "graphics/camera/CameraSystem.h"

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "core/DrawingHelpers.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraControllerDbg.h"
#include "graphics/camera/CameraRailReader.h"
#include "graphics/camera/CameraRay.h"
#include "graphics/camera/KillCameraChoice.h"
#include "graphics/camera/KillCameraReader.h"
#include "graphics/render/TextureManager.h"
#include "platform/clock/Clock.h"

namespace gfx = platform::gfx;

namespace {

const Vector4 worldUp(0, 1, 0, 0);

gfx::Texture* image(const std::string& name) { return TextureManager::getInstance().getTexture(name); }

std::map<std::string, gfx::Texture*> subtitleImages() {
    const std::string folder = application.subtitles == 2 ? "hardcoded/SPA/" : "hardcoded/ENG/";
    std::map<std::string, gfx::Texture*> images;
    for (int i = 1; i <= Subtitles::count; ++i) {
        // The key leaves out the folder, so callers use one name for both languages: with
        // subtitles at 2, "st3" stands for the image "hardcoded/SPA/st3".
        const std::string name = "st" + std::to_string(i);
        images[name] = image(folder + name);
    }
    return images;
}

float screenWidth() { return float(application.width); }
float screenHeight() { return float(application.height); }

}  // namespace

CameraSystem& CameraSystem::getInstance() {
    // Built on the first call, and the constructor reads the window size, the subtitle setting and
    // textures, so these must be ready by then.
    static CameraSystem system;
    return system;
}

// Members are built in the order the class declares them, not in the order of this list. subtitles
// reads credits.scale, so credits must stay declared before it.
CameraSystem::CameraSystem()
    : killCameras(loadKillCameras()),
      letterbox(image("hardcoded/black_pixel"), screenWidth(), screenHeight()),
      fade(image("hardcoded/black_pixel"), image("hardcoded/loading_screen"), screenWidth(), screenHeight()),
      titleLogo(image("hardcoded/logo"), image("hardcoded/press_enter"), screenWidth(), screenHeight()),
      credits(image("hardcoded/credits"), screenWidth(), screenHeight()),
      subtitles(subtitleImages(), screenWidth(), screenHeight(), credits.scale) {}

CameraSystem::~CameraSystem() = default;

KillCameraSet CameraSystem::loadKillCameras() {
    KillCameraSet cameras;
    KillCameraReader reader(cameras);
    if (!reader.xmlParseFile(killCamerasFile)) {
        // The message box says only that the file is missing or broken; this says which, and where.
        debugPrintf("%s\n", reader.lastErrorPlace.c_str());
        const std::string text =
            std::string("No se ha encontrado el archivo ") + killCamerasFile + " o bien contiene errores";
        fatalError(text.c_str());
    }
    return cameras;
}

float CameraSystem::renderSeconds() {
    const float dt = World::getInstance()->renderDt;
    // A gap of 2.5 s counts as 0, so a rail or fade stands still for that frame instead of leaping
    // ahead; exactly 2 s still counts in full.
    return dt > 2.0f ? 0.0f : dt;
}

// --- camera slots -----------------------------------------------------------------------------

void CameraSystem::setActiveCamera(Entity* camera) {
    // Rails are not stopped here: a running one keeps advancing in updateRails, and a queued one
    // can still take the screen.
    activeCamera = camera;
    // Whatever kill was under way is over.
    killToggleOpen = false;
    killCameraShown = false;
}

Camera* CameraSystem::getCamera(Entity* cameraEntity) {
    if (!cameraEntity) return nullptr;
    auto* component = EntityManager::getInstance().getComponent<CameraComponent>(cameraEntity);
    // The pointer leads into the component, so it is good only as long as the component lives;
    // callers here look it up anew instead of storing it.
    return component ? &component->camera : nullptr;
}

void CameraSystem::updateActiveCamera(float dt) {
    if (!activeCamera) return;
    if (auto* component = EntityManager::getInstance().getComponent<CameraComponent>(activeCamera))
        component->update(dt);
}

bool CameraSystem::toggleDebugCamera(bool copyPose) {
    // Any camera but the gameplay one is left this way, the rail camera included; a rail running
    // at that moment runs on unseen.
    if (activeCamera != gameplayCamera || !debugCamera) {
        activeCamera = gameplayCamera;
        return false;
    }
    Camera* debug = getCamera(debugCamera);
    Camera* gameplay = getCamera(gameplayCamera);
    // The pose is copied only when the debug camera has a CameraControllerDbg. The switch below
    // happens either way, with the debug camera's own last pose if nothing was copied.
    if (copyPose && debug && gameplay)
        if (auto* controller = dynamic_cast<CameraControllerDbg*>(debug->controller)) controller->syncFromCamera(*gameplay);
    activeCamera = debugCamera;
    return true;
}

// --- rails ------------------------------------------------------------------------------------

void CameraSystem::addRailPosition(int railId, const Vector4& point) { rails.addRailPosition(railId, point); }

void CameraSystem::addRailLookAt(int railId, const Vector4& point) { rails.addRailLookAt(railId, point); }

void CameraSystem::setRailTiming(int railId, const RailTiming& timing, bool fromPlayer, bool toPlayer) {
    rails.setRailTiming(railId, timing, fromPlayer, toPlayer);
}

bool CameraSystem::loadRails(const std::string& levelFile) {
    // The reader adds to what rails already holds, so reading a file twice without clearRails
    // between would append its points a second time.
    CameraRailReader reader(rails);
    return reader.xmlParseFile(levelFile);
}

void CameraSystem::addCamToQueue(int railId) { cameraQueue.push_back(railId); }

int CameraSystem::getCurrentRailId() const {
    if (rails.currentRailId != -1) return rails.currentRailId;
    return cameraQueue.empty() ? -1 : cameraQueue.front();
}

bool CameraSystem::isRailHoldingTheScreen() const {
    if (!isRailCameraActive() || killCameraShown) return false;
    // Between two queued rails no id is running, but the queue is not empty, so the answer stays
    // true across that gap.
    return rails.currentRailId != -1 || !cameraQueue.empty() || railPaused;
}

void CameraSystem::returnFromRail() {
    // The screen stays as it is while more rails wait, while a pause holds the last pose, or while
    // a kill camera is using the rail camera.
    if (cameraQueue.empty() && activeCamera == railCamera && !railPaused && !killCameraShown)
        activeCamera = gameplayCamera;
}

void CameraSystem::startRail(int railId) {
    Camera* rail = getCamera(railCamera);
    if (!rail) {
        debugPrintf("Camera rail %d skipped: there is no rail camera\n", railId);
        return;
    }
    GameplayView view;
    Camera* gameplay = getCamera(gameplayCamera);
    if (gameplay) view = GameplayView{gameplay->eye, gameplay->forward};
    RailPose pose;
    // Without a gameplay camera the rail plays its stored points unjoined. The active camera
    // changes only after a successful start, so a refused rail does not cut to an old rail pose.
    if (!rails.start(railId, gameplay ? &view : nullptr, pose)) {
        returnFromRail();
        return;
    }
    activeCamera = railCamera;
    // The rail takes the rail camera from any kill camera.
    killCameraShown = false;
    // The pose is set at once because update gives none during the start delay; without this the
    // delay would show the rail camera's previous view.
    rail->lookAt(pose.eye, pose.lookAt, worldUp);
}

bool CameraSystem::updateRail(int railId) {
    (void)railId;  // the running rail is the one rails plays
    RailPose pose;
    const CameraRails::Step step = rails.update(renderSeconds(), pose);
    if (step == CameraRails::Step::Moved) {
        if (Camera* rail = getCamera(railCamera)) rail->lookAt(pose.eye, pose.lookAt, worldUp);
        return false;
    }
    if (step == CameraRails::Step::Waiting) return false;
    // The request is used up here and becomes a pause: the rail camera stays active on the last
    // pose instead of handing back.
    if (pauseAfterRail) {
        railPaused = true;
        pauseAfterRail = false;
    } else if (cameraQueue.empty()) {
        // With another rail queued the rail camera stays active, so the gameplay view does not
        // flash up for a frame between the two.
        activeCamera = gameplayCamera;
    }
    return true;
}

void CameraSystem::updateRails() {
    if (!activeCamera) return;
    // A pause holds only a running rail. A queued one is still started, showing its first point,
    // and is then held there.
    if (rails.currentRailId == -1) {
        if (!cameraQueue.empty()) {
            const int railId = cameraQueue.front();
            // Taken off before the start, so a rail that is refused is dropped and the next one
            // gets its turn on the following frame.
            cameraQueue.pop_front();
            startRail(railId);
        } else if (letterbox.shown && !letterbox.locked) {
            // Reached on the call after the last rail ended. While rails are still queued this
            // branch is skipped, so the bars stay up from one rail to the next.
            letterbox.shown = false;
        }
    } else if (!railPaused) {
        if (!letterbox.shown && !letterbox.locked) letterbox.shown = true;
        updateRail(rails.currentRailId);
    }
    // Comes last, so the device gets this frame's pose and the camera that was chosen just above.
    if (Camera* active = getCamera(activeCamera)) active->applyDeviceTransforms();
}

void CameraSystem::clearRails() { rails.clear(); }

void CameraSystem::endLevelSequences() {
    // Only the waiting ids go; a rail that is already running is stopped by clearRails.
    cameraQueue.clear();
    railPaused = false;
    pauseAfterRail = false;
    letterbox.locked = false;
    titleLogo.shown = false;
}

// --- kill and death cameras -------------------------------------------------------------------

KillCameraSequence* CameraSystem::selectKillCameraSequence(const KillCameraMap& cameras) {
    Entity* player = World::getInstance()->player;
    auto* transform = player ? EntityManager::getInstance().getComponent<TransformComponent>(player) : nullptr;
    if (!transform) {
        debugPrintf("No player to show a kill camera around; the gameplay camera stays\n");
        return nullptr;
    }
    const std::string name = killNameSource ? killNameSource() : std::string();
    // The leading :: picks the free function; without it the name would mean this member.
    KillCameraSequence* chosen = ::selectKillCameraSequence(cameras, name, *transform->local, castCameraRay);
    // A failed search keeps the earlier sequence, so getCurrentKillShotFrame goes on answering for
    // that one.
    if (chosen) currentKillSequence = chosen;
    return chosen;
}

Entity* CameraSystem::showKillCameraShot(KillCameraSequence& sequence) {
    Entity* player = World::getInstance()->player;
    auto* transform = player ? EntityManager::getInstance().getComponent<TransformComponent>(player) : nullptr;
    Camera* rail = getCamera(railCamera);
    // The caller stores the result as the active camera, so returning the present one makes a shot
    // that cannot be placed change nothing.
    if (!transform || !rail || sequence.shots.empty()) return activeCamera;
    // The index stays in the sequence between kills, so a later kill goes on from the shot last
    // shown; one outside the list restarts at 0.
    if (sequence.currentShot < 0 || sequence.currentShot >= int(sequence.shots.size())) sequence.currentShot = 0;
    placedShot = placeKillCameraShot(sequence.shots[sequence.currentShot], *transform->local, castCameraRay);
    rail->lookAt(placedShot.eye, placedShot.lookAt, worldUp);
    // The rail camera keeps this near plane afterwards, for rails too.
    rail->setNearPlane(0.8f);
    killCameraShown = true;
    return railCamera;
}

Entity* CameraSystem::toggleKillOrDeathCamera(const KillCameraMap& cameras) {
    if (killToggleOpen) {
        // The end of the kill: back only from the kill camera itself; a rail that took over
        // keeps the screen.
        killToggleOpen = false;
        if (killCameraShown) {
            killCameraShown = false;
            // toggleDebugCamera can change the active camera without clearing killCameraShown, so
            // the slot is tested too; a debug camera chosen during the kill stays.
            if (activeCamera == railCamera) activeCamera = gameplayCamera;
        }
        return activeCamera;
    }
    // Set before anything is tried, so the next call counts as the end of this kill even when no
    // shot was found.
    killToggleOpen = true;
    if (activeCamera && activeCamera == gameplayCamera) {
        // A rail can be running while the gameplay camera shows, and it still needs the rail
        // camera. That camera is checked before the search, so currentKillSequence does not change
        // for a shot that has nowhere to show.
        if (rails.currentRailId == -1 && getCamera(railCamera))
            if (KillCameraSequence* sequence = selectKillCameraSequence(cameras))
                activeCamera = showKillCameraShot(*sequence);
    } else if (activeCamera && activeCamera == debugCamera) {
        // A kill seen from the debug camera only brings back the gameplay camera. No shot is
        // marked as shown, so the end toggle then leaves the active camera alone.
        activeCamera = gameplayCamera;
    }
    return activeCamera;
}

Entity* CameraSystem::toggleKillCamera() { return toggleKillOrDeathCamera(killCameras.killCameras); }

void CameraSystem::toggleDeathCamera() { toggleKillOrDeathCamera(killCameras.deathCameras); }

int CameraSystem::getCurrentKillShotFrame() const {
    if (!currentKillSequence || currentKillSequence->shots.empty()) return -1;
    const int shot = currentKillSequence->currentShot;
    if (shot < 0 || shot >= int(currentKillSequence->shots.size())) return -1;
    return currentKillSequence->shots[shot].frame;
}

void CameraSystem::nextKillCameraShot() {
    // Only the kill camera that is showing moves on.
    if (!currentKillSequence || !killCameraShown || currentKillSequence->shots.empty()) return;
    // With three shots the index runs 0, 1, 2 and back to 0.
    currentKillSequence->currentShot += 1;
    if (currentKillSequence->currentShot >= int(currentKillSequence->shots.size())) currentKillSequence->currentShot = 0;
    activeCamera = showKillCameraShot(*currentKillSequence);
}

// --- overlays ---------------------------------------------------------------------------------

void CameraSystem::drawFade() { fade.draw(renderSeconds()); }

// The logo is given the clock's time, not the seconds since the last frame as the other timed
// overlays are.
void CameraSystem::drawTitleLogo() { titleLogo.draw(platform::clock::timeGetTime()); }

void CameraSystem::drawCredits() { credits.draw(renderSeconds()); }

void CameraSystem::drawSubtitles() { subtitles.draw(renderSeconds()); }

void CameraSystem::drawDebugInfo() {
    if (!isDebugCameraActive()) return;
    Camera* debug = getCamera(debugCamera);
    if (!debug) return;
    const float x = 0.77f * screenWidth();
    const uint32_t colour = 0xFFC8C896;
    drawDebugText(x, 10, colour, "CAM DGB");
    drawDebugText(x, 30, colour, "->pos: %.2f, %.2f, %.2f", debug->eye.x, debug->eye.y, debug->eye.z);
    // The speed belongs to the controller, so this line appears only when the debug camera is
    // driven by a CameraControllerDbg.
    if (auto* controller = dynamic_cast<CameraControllerDbg*>(debug->controller))
        drawDebugText(x, 50, colour, "->vel: %.2f", controller->speed);
}
