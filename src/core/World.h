#pragma once
// The game itself: the state that holds the loaded level, and the few values the whole game
// shares (the player, the world time, the real seconds between updates and between renders).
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

    // The scene loader names the player entity of the level.
    void setPlayer(Entity* entity) { player = entity; }
    // The level is changed at the start of the next update.
    void requestLevel(const std::string& name) {
        levelName = name;
        levelChangeRequested = true;
    }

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
    double lastRenderTime = 0.0;
    double lastUpdateTime = 0.0;

private:
    World() = default;
};
