#pragma once
// The game itself: the state that holds the loaded level.
#include "core/GameState.h"

class World : public GameState {
public:
    static World* getInstance();

    void enter() override;
    void update(float dt) override;
    void render() override;
    void onChar(int code) override;

private:
    World() = default;
};
