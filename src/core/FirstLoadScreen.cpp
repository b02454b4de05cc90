#include "core/FirstLoadScreen.h"

#include "core/GameStateManager.h"

void FirstLoadScreen::enter() {}

void FirstLoadScreen::update(float dt) {
    (void)dt;
    GameStateManager::getInstance().changeState(GameStateManager::WorldState);
}

void FirstLoadScreen::render() {}

void FirstLoadScreen::onChar(int code) { (void)code; }
