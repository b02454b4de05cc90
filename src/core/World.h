#pragma once
// The game itself: the state in which a level is played (game state 3). It loads and unloads
// levels, runs every system once per fixed step in a fixed order, draws the frame in a fixed
// order, measures the real time between its updates and between its renders, respawns the
// player, and holds the few values the whole game shares: the player, the world time and the
// special-vision flag. One object, made on the heap by the first getInstance and never freed.
//
// A level change or a respawn asked for during an update (or a script) is carried out at the
// start of the next update, before any system runs.
#include <string>

#include "core/GameState.h"

class Entity;

class World : public GameState {
public:
    static World* getInstance();

    void enter() override;
    void update(float dt) override;
    void render() override;
    void onChar(int code) override;

    // Reads "data/scenes/" + levelName + ".xml" into entities, makes the level's three cameras,
    // starts the wind, makes the goddess (in the cemetery), fades in from black, makes the crow
    // (inactive) and starts the level's music and opening. A level file that cannot be read or
    // parsed ends the program.
    void loadLevel();
    // Frees the level: meshes, physics, every entity (the cameras with them), the camera rails
    // with what the level's sequences held of the camera system (queued rails, a rail pause,
    // the title), the light lists, the trigger removal queue and the tutorial fades. Textures
    // stay cached and sounds keep playing.
    void unloadLevel();
    // Puts the living characters back as the level started them and the gameplay camera behind
    // the player.
    void respawn();

    // The scene loader names the player entity of the level; the player's locomotion follows
    // it, and the graphics learn of it through their hooks.
    void setPlayer(Entity* entity);
    // The level is changed at the start of the next update.
    void requestLevel(const std::string& name) {
        levelName = name;
        levelChangeRequested = true;
    }
    // Recorded for the debug tools, then handed to the player's automaton (AutomatSystem).
    void setPlayerLocked(bool locked);
    // The intro sequence holds the gameplay camera still (no mouse or stick) from its start
    // until it frees the camera itself, unless debugging is allowed. A level load frees it.
    void lockCameraForIntro();
    // To the debug camera and back; true when the debug camera is now showing.
    bool toggleDebugCamera(bool copyPose);
    Entity* toggleKillCamera();
    void toggleDeathCamera();
    // On: the wiggle of special vision starts from the world time of this moment.
    void toggleSpecialVision();
    // The crow comes: its entity active and its tree started over. Nothing without a crow.
    void summonCrow();
    void hideCrow();
    bool isDebugMode() const;
    bool setDebugMode(bool on);

    float worldTime = 0.0f;
    bool specialVision = false;
    Entity* player = nullptr;
    Entity* crow = nullptr;
    std::string levelName;
    bool levelChangeRequested = false;
    bool respawnRequested = false;
    bool cemeteryTrigger = false;
    // Real seconds between the two latest renders and updates; 0 after a gap of over 2 s.
    float renderDt = 0.0f;
    float frameDt = 0.0f;
    // Seconds of the multimedia timer at the latest render and update.
    double lastRenderTime = 0.0;
    double lastUpdateTime = 0.0;

private:
    World();
    void runSystems(float dt);
};
