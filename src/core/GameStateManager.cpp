/*
 * Forwards updates, drawing and typed characters to one current state and replaces that state on
 * request. Each change goes through makeCurrent, which sets the old owned state aside, installs
 * the new one and enters it. Every call into a state raises a shared depth counter, and the states
 * set aside are freed only when it is back at zero, so a state can ask for its own replacement.
 */
#include "core/GameStateManager.h"

#include "core/FirstLoadScreen.h"
#include "core/SplashScreen.h"
#include "core/TitleScreen.h"
#include "core/World.h"

namespace {

// Counts the state operations running, so that a state replaced meanwhile outlives them.
class StateCall {
public:
    explicit StateCall(int& depth) : depth_(depth) { ++depth_; }
    ~StateCall() { --depth_; }
    StateCall(const StateCall&) = delete;
    StateCall& operator=(const StateCall&) = delete;

private:
    int& depth_;
};

}  // namespace

GameStateManager& GameStateManager::getInstance() {
    static GameStateManager manager;
    return manager;
}

void GameStateManager::changeState(int id) {
    // Asking for the current state again does nothing: it is neither rebuilt nor entered a second
    // time.
    if (id == currentId_) return;
    switch (id) {
        case Splash: return makeCurrent(id, nullptr, std::make_unique<SplashScreen>());
        case Title: return makeCurrent(id, nullptr, std::make_unique<TitleScreen>());
        // The World is passed as a bare pointer with no owner, so replacing it later does not
        // delete it.
        case WorldState: return makeCurrent(id, World::getInstance(), nullptr);
        case FirstLoad: return makeCurrent(id, nullptr, std::make_unique<FirstLoadScreen>());
        default: return;
    }
}

void GameStateManager::enterState(int id, std::unique_ptr<GameState> state) {
    if (!state) return;
    GameState* made = state.get();
    makeCurrent(id, made, std::move(state));
}

void GameStateManager::makeCurrent(int id, GameState* state, std::unique_ptr<GameState> owned) {
    if (owned) state = owned.get();
    if (owned_) retired_.push_back(std::move(owned_));
    owned_ = std::move(owned);
    current_ = state;
    // The new state and id are in place before enter runs, so a change requested from enter
    // retires this state like any other.
    currentId_ = id;
    {
        StateCall call(callDepth_);
        current_->enter();
    }
    // The inner block has ended, so its own count is already gone. If a title's update asks for
    // the World, the depth is 2 during the World's enter and 1 here, so the title stays; it is
    // freed after update returns and the depth reaches 0.
    freeRetiredStates();
}

void GameStateManager::freeRetiredStates() {
    if (callDepth_ == 0) retired_.clear();
}

void GameStateManager::update(float dt) {
    if (current_) {
        StateCall call(callDepth_);
        current_->update(dt);
    }
    freeRetiredStates();
}

void GameStateManager::render() {
    if (current_) {
        StateCall call(callDepth_);
        current_->render();
    }
    freeRetiredStates();
}

void GameStateManager::onChar(int code) {
    if (current_) {
        StateCall call(callDepth_);
        current_->onChar(code);
    }
    freeRetiredStates();
}
