#pragma once
// The HUD ring around the screen's centre that tells the player which guards are onto them: an
// arrow on the ring for every suspicious or chasing guard, pointing toward it relative to the
// gameplay camera's heading (ahead is up). A suspicious guard's arrow is white and as opaque as
// its suspicion; a chase makes the ring and its arrows opaque, easing to dark red while a guard
// tracks the player and to yellow while a chaser has lost track. With nobody aware the ring
// fades out. The trigger system and the debug overlay ask whether the player is spotted.
#include "platform/gfx/Resources.h"
#include "platform/math/Math3D.h"

class AwarenessCompass {
public:
    static constexpr float fadePerSecond = 200.0f;

    // Built on first use, for the screen size of that moment; also installs the question the
    // trigger system asks before it checks.
    static AwarenessCompass& getInstance();

    AwarenessCompass(const AwarenessCompass&) = delete;
    AwarenessCompass& operator=(const AwarenessCompass&) = delete;

    // Once per rendered frame: the ring's fade and colour from the previous frame's guards, the
    // ring, then this frame's guards and their arrows. Nothing without a player or its camera.
    void render();
    // Some guard was chasing the player, and tracking it, at the latest drawing.
    bool isSpotted() const { return spotted; }
    // The ring vanishes at once (the player's death).
    void hide() { ringAlpha = 0.0f; }

    platform::gfx::Texture* ring = nullptr;
    platform::gfx::Texture* arrow = nullptr;
    Matrix ringMatrix;
    Matrix centreMatrix;
    Matrix arrowBaseMatrix;
    float arrowRadius = 0.0f;
    bool anyAware = false;
    bool spotted = false;
    bool searching = false;
    // 0..255, kept with its fraction so that the fade takes the same time at any frame rate;
    // the ring is drawn with the whole part.
    float ringAlpha = 0.0f;
    int ringRed = 255, ringGreen = 255, ringBlue = 255;
    int calmLevel = 255;
    int spottedRed = 100, spottedGreen = 0, spottedBlue = 0;

private:
    AwarenessCompass();

    // Steps the ring toward nobody, yellow or dark red by the previous frame's flags.
    void easeRing(float dt);
    // The arrow's placement for a guard at angle a (0 ahead, positive to the left).
    Matrix arrowPlacement(float a) const;
};
