#include "core/TitleScreen.h"

#include <algorithm>

#include "core/GameStateManager.h"
#include "core/input/InputManager.h"
#include "core/sound/SoundSystem.h"

void TitleScreen::enter() {}

void TitleScreen::update(float dt) {
    time += dt;
    if (!leaving) {
        alpha = std::min(alpha + dt / 3.0f, 1.0f);
    } else {
        alpha -= dt / 6.0f;
        if (alpha <= 0) {
            alpha = 0;
            SoundSystem::getInstance().stopSound("title_track", false, true);
            GameStateManager::getInstance().changeState(GameStateManager::WorldState);
        }
    }
    InputManager* input = InputManager::getInstance();
    if (input->isDown(29) || input->isDown(0)) leaving = true;
}

void TitleScreen::render() {}

void TitleScreen::onChar(int code) {
    (void)code;
    leaving = true;
}
