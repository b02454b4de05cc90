#pragma once
// An amount from 0 to 1 faded in and out over time: the look-at chains and the aiming arm
// blend their bone turns by it.
struct AmountFade {
    // Fades the amount from where a fade-out left it (or from 0) up to 1 over duration seconds.
    void fadeIn(float duration);
    // Fades the amount from where a fade-in left it (or from 1) down to 0 over duration seconds.
    void fadeOut(float duration);
    // One step of the running fade; a fade of no duration ends at once. True after a step of a
    // fade-out that is still running.
    bool stepFade(float dt);
    bool isFading() const { return fadingIn || fadingOut; }

    float amount = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool fadingIn = false;
    bool fadingOut = false;
    float startAmount = 0.0f;
};
