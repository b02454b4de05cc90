#pragma once
// Holds the current game state and switches between the four numbered states.
#include <memory>
#include <vector>

class GameState;

class GameStateManager {
public:
    enum StateId { Splash = 1, Title = 2, WorldState = 3, FirstLoad = 4 };

    static GameStateManager& getInstance();

    void changeState(int id);
    // Makes a state built by the caller current under the caller's id (tools and tests); it is
    // owned and replaced like the numbered states.
    void enterState(int id, std::unique_ptr<GameState> state);
    void update(float dt);
    void render();
    void onChar(int code);

    int currentId() const { return currentId_; }
    GameState* currentState() const { return current_; }

private:
    GameStateManager() = default;
    void makeCurrent(int id, GameState* state, std::unique_ptr<GameState> owned);
    // Frees the replaced states once no state's operation is running any more.
    void freeRetiredStates();

    int currentId_ = 0;
    GameState* current_ = nullptr;
    // The splash, title and loading screens are made anew at each change. A state may request
    // changes from its own update (or render, or typed character), even more than one, so every
    // state replaced is kept until the outermost of those calls has returned.
    std::unique_ptr<GameState> owned_;
    std::vector<std::unique_ptr<GameState>> retired_;
    int callDepth_ = 0;
};
