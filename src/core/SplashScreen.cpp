/*
 * Fades the logo by elapsed time, or out early once `leaving` is set, and asks for the Title state
 * when alpha falls to zero.
 */
#include "core/SplashScreen.h"

#include <algorithm>

#include "core/GameStateManager.h"
#include "core/sound/SoundSystem.h"

void SplashScreen::enter() {
    loadLogo("hardcoded/logo_vantor");
    music = SoundSystem::getInstance().playMusic("title_track", "data/music/dark_fallout.ogg", "title_track",
                                                 0.0f, 1.0f, true);
}

void SplashScreen::update(float dt) {
    time += dt;
    if (!leaving && time <= 4.0f) {
        // From zero, 4 s at 1/6 per second reach about 0.67, which then fades in about 1.3 s.
        alpha = std::min(alpha + dt / 6.0f, 1.0f);
    } else {
        alpha -= dt * 0.5f;
        if (alpha <= 0) {
            alpha = 0;
            GameStateManager::getInstance().changeState(GameStateManager::Title);
        }
    }
    checkSkipInputs();
}

void SplashScreen::render() { drawLogo(false); }
