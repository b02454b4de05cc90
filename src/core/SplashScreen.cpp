#include "core/SplashScreen.h"

#include <algorithm>

#include "core/GameStateManager.h"
#include "core/input/InputManager.h"

void SplashScreen::enter() {}

void SplashScreen::update(float dt) {
    time += dt;
    if (!leaving && time <= 4.0f) {
        alpha = std::min(alpha + dt / 6.0f, 1.0f);
    } else {
        alpha -= dt * 0.5f;
        if (alpha <= 0) {
            alpha = 0;
            GameStateManager::getInstance().changeState(GameStateManager::Title);
        }
    }
    InputManager* input = InputManager::getInstance();
    if (input->isDown(29) || input->isDown(0)) leaving = true;
}

void SplashScreen::render() {}

void SplashScreen::onChar(int code) {
    (void)code;
    leaving = true;
}
