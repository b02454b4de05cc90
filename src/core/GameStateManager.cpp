#include "core/GameStateManager.h"

#include "core/FirstLoadScreen.h"
#include "core/SplashScreen.h"
#include "core/TitleScreen.h"
#include "core/World.h"

GameStateManager& GameStateManager::getInstance() {
    static GameStateManager manager;
    return manager;
}

void GameStateManager::changeState(int id) {
    if (id == currentId_) return;
    std::unique_ptr<GameState> made;
    GameState* next = nullptr;
    switch (id) {
        case Splash: made = std::make_unique<SplashScreen>(); break;
        case Title: made = std::make_unique<TitleScreen>(); break;
        case WorldState: next = World::getInstance(); break;
        case FirstLoad: made = std::make_unique<FirstLoadScreen>(); break;
        default: return;
    }
    if (made) next = made.get();
    retired_ = std::move(owned_);
    owned_ = std::move(made);
    current_ = next;
    currentId_ = id;
    current_->enter();
}

void GameStateManager::update(float dt) {
    if (current_) current_->update(dt);
    retired_.reset();
}

void GameStateManager::render() {
    if (current_) current_->render();
}

void GameStateManager::onChar(int code) {
    if (current_) current_->onChar(code);
}
