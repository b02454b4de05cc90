/*
 * Holds the logo at full alpha until `leaving` is set, then fades it out, stops the music and asks
 * for WorldState.
 */
#include "core/TitleScreen.h"

#include <algorithm>

#include "core/GameStateManager.h"
#include "core/sound/SoundSystem.h"

// No music of its own: the splash's "title_track" keeps playing.
void TitleScreen::enter() { loadLogo("hardcoded/logo"); }

void TitleScreen::update(float dt) {
    time += dt;
    if (!leaving) {
        alpha = std::min(alpha + dt / 3.0f, 1.0f);
    } else {
        // From full alpha this takes 6 s; leaving during the fade-in starts lower and ends sooner.
        alpha -= dt / 6.0f;
        if (alpha <= 0) {
            alpha = 0;
            SoundSystem::getInstance().stopSound("title_track", false, true);
            GameStateManager::getInstance().changeState(GameStateManager::WorldState);
        }
    }
    checkSkipInputs();
}

void TitleScreen::render() { drawLogo(true); }
