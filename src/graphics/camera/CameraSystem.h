#pragma once
// The one place that knows which camera is showing. It holds the camera slots (gameplay, debug,
// rail and the active one), plays the cinematic camera rails from a queue of rail ids, shows the
// kill and death cameras read from "data/kill_cameras.xml", and draws the screen overlays over
// the rendered world: letterbox, fade (black or the loading screen), title logo, credits and
// subtitles. Made on first use, before any level; lives until the process ends.
//
// Camera switching: the World makes the gameplay camera active at every level load and respawn.
// A rail takes the rail camera; the last rail of the queue hands back to the gameplay camera. A
// kill is a pair of toggles, at its start and at its end: the start shows a kill camera on the
// rail camera when the gameplay camera is showing and no rail runs, and the end goes back to the
// gameplay camera only when that kill camera is still what shows. The debug camera toggles from
// and back to the gameplay camera.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "graphics/camera/CameraRails.h"
#include "graphics/camera/CreditsScroll.h"
#include "graphics/camera/KillCamera.h"
#include "graphics/camera/Letterbox.h"
#include "graphics/camera/ScreenFade.h"
#include "graphics/camera/Subtitles.h"
#include "graphics/camera/TitleLogo.h"

class Camera;
class Entity;

class CameraSystem {
public:
    static constexpr const char* killCamerasFile = "data/kill_cameras.xml";

    static CameraSystem& getInstance();
    ~CameraSystem();
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;

    // Camera slots.
    Entity* getActiveCamera() const { return activeCamera; }
    void setActiveCamera(Entity* camera);
    Entity* getGameplayCamera() const { return gameplayCamera; }
    void setGameplayCamera(Entity* camera) { gameplayCamera = camera; }
    Entity* getDebugCamera() const { return debugCamera; }
    void setDebugCamera(Entity* camera) { debugCamera = camera; }
    Entity* getRailCamera() const { return railCamera; }
    void setRailCamera(Entity* camera) { railCamera = camera; }
    // The camera of the entity's CameraComponent, or null.
    static Camera* getCamera(Entity* cameraEntity);
    bool isRailCameraActive() const { return activeCamera && activeCamera == railCamera; }
    bool isDebugCameraActive() const { return activeCamera && activeCamera == debugCamera; }
    // One fixed update of the active camera.
    void updateActiveCamera(float dt);
    // From the gameplay camera to the debug camera (taking the gameplay pose when asked), true;
    // from any other camera back to the gameplay camera, false.
    bool toggleDebugCamera(bool copyPose);

    // Rails.
    void addRailPosition(int railId, const Vector4& point);
    void addRailLookAt(int railId, const Vector4& point);
    void setRailTiming(int railId, const RailTiming& timing, bool fromPlayer, bool toPlayer);
    // Reads the rail elements of a level file (see CameraRailElements.h); false when the file
    // cannot be read or parsed.
    bool loadRails(const std::string& levelFile);
    void addCamToQueue(int railId);
    // The running rail, else the first queued one, else -1.
    int getCurrentRailId() const;
    void setRailPaused(bool paused) { railPaused = paused; }
    void setPauseAfterRail(bool pause) { pauseAfterRail = pause; }
    void setIntroLock(bool locked) { introLock = locked; }
    bool isIntroLocked() const { return introLock; }
    // Once per rendered frame, before the renderer draws: advances the running rail or starts
    // the next queued one, moves the letterbox with it, and hands the active camera's transforms
    // to the device.
    void updateRails();
    // Forgets the level's rails and stops the running one; the queue, flags and slots stay.
    void clearRails();
    // A level's sequences end with the level, and so does what they hold here that only they
    // would let go: the rail ids still queued (they name that level's rails), a rail pause, a
    // pause asked for after the running rail, the letterbox's lock and the title logo, which
    // fades out. The World calls it as it unloads a level.
    void endLevelSequences();
    const CameraRails& getRails() const { return rails; }
    bool isRailPaused() const { return railPaused; }
    // The rail camera shows a rail of the story: one that runs, is held or waits for its start,
    // or the next one queued after it. A kill or death camera is no rail.
    bool isRailHoldingTheScreen() const;

    // Kill and death cameras.
    const KillCameraMap& getKillCameras() const { return killCameras.killCameras; }
    const KillCameraMap& getDeathCameras() const { return killCameras.deathCameras; }
    Entity* toggleKillCamera();
    void toggleDeathCamera();
    // The frame of the current kill shot; -1 before any kill camera was shown.
    int getCurrentKillShotFrame() const;
    void nextKillCameraShot();
    const KillCameraSequence* getCurrentKillSequence() const { return currentKillSequence; }
    bool isKillCameraShown() const { return killCameraShown; }
    // A kill's start toggle came and its end toggle has not yet.
    bool isKillToggleOpen() const { return killToggleOpen; }
    // The player's kill name, which names the kill or death camera to show. The character code
    // provides it; without a source no kill camera is found and the gameplay camera stays.
    void setKillNameSource(std::function<std::string()> source) { killNameSource = std::move(source); }

    // Overlays.
    void setFadeInstant(bool black) { fade.setInstant(black); }
    void toggleFadeToBlack() { fade.toggleToBlack(); }
    float getFadeAlpha() const { return fade.fadeAlpha; }
    void setLoadingScreen(bool show) { fade.setLoadingScreen(show); }
    void setTitleLogoShown(bool shown) { titleLogo.shown = shown; }
    void toggleLetterbox() { letterbox.toggle(); }
    void setLetterboxLocked(bool locked) { letterbox.locked = locked; }
    void startCredits() { credits.start(); }
    void setSubtitle(const std::string& name, float seconds) { subtitles.set(name, seconds); }
    void clearSubtitle() { subtitles.clear(); }
    void drawLetterbox() { letterbox.draw(); }
    void drawFade();
    void drawTitleLogo();
    void drawCredits();
    void drawSubtitles();
    // The debug camera's position and speed, while it is the active camera.
    void drawDebugInfo();

    const Letterbox& getLetterbox() const { return letterbox; }
    const ScreenFade& getFade() const { return fade; }
    const TitleLogo& getTitleLogo() const { return titleLogo; }
    const CreditsScroll& getCredits() const { return credits; }
    const Subtitles& getSubtitles() const { return subtitles; }

private:
    CameraSystem();
    // Reads the kill-camera file; a file that is missing or broken ends the program.
    static KillCameraSet loadKillCameras();
    void startRail(int railId);
    bool updateRail(int railId);
    // After a rail was skipped or ended with nothing queued, the gameplay camera takes over again.
    void returnFromRail();
    KillCameraSequence* selectKillCameraSequence(const KillCameraMap& cameras);
    Entity* showKillCameraShot(KillCameraSequence& sequence);
    Entity* toggleKillOrDeathCamera(const KillCameraMap& cameras);
    // The World's seconds between renders, 0 after a gap of over 2 s.
    static float renderSeconds();

    Entity* activeCamera = nullptr;
    Entity* gameplayCamera = nullptr;
    Entity* debugCamera = nullptr;
    Entity* railCamera = nullptr;
    std::deque<int> cameraQueue;
    CameraRails rails;
    bool railPaused = false;
    bool pauseAfterRail = false;
    bool introLock = false;

    KillCameraSet killCameras;
    RailPose placedShot;
    KillCameraSequence* currentKillSequence = nullptr;
    // A kill's start toggle came and its end toggle has not.
    bool killToggleOpen = false;
    // The rail camera shows a kill or death camera.
    bool killCameraShown = false;
    std::function<std::string()> killNameSource;

    // Built after the kill cameras are read.
    Letterbox letterbox;
    ScreenFade fade;
    TitleLogo titleLogo;
    CreditsScroll credits;
    Subtitles subtitles;
};
