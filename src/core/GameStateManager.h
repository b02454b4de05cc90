#pragma once
// Holds the current game state and switches between the four numbered states.
#include <memory>

class GameState;

class GameStateManager {
public:
    enum StateId { Splash = 1, Title = 2, WorldState = 3, FirstLoad = 4 };

    static GameStateManager& getInstance();

    void changeState(int id);
    void update(float dt);
    void render();
    void onChar(int code);

    int currentId() const { return currentId_; }
    GameState* currentState() const { return current_; }

private:
    GameStateManager() = default;

    int currentId_ = 0;
    GameState* current_ = nullptr;
    // The splash, title and loading screens are made anew at each change; the one replaced is
    // kept until the next change, since a state may request the change from its own update.
    std::unique_ptr<GameState> owned_;
    std::unique_ptr<GameState> retired_;
};
