#pragma once
// One of the program's game states, driven by the game-state manager.

class GameState {
public:
    virtual ~GameState() = default;
    virtual void enter() = 0;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    virtual void onChar(int code) = 0;
};
