#pragma once
// What the splash and title screens share: a full-screen logo with a fade, skipped by a
// character or the skip inputs.
#include "core/GameState.h"

namespace platform::gfx {
class Texture;
}
class SoundInstance;

class LogoScreen : public GameState {
public:
    void onChar(int code) override;

    float getAlpha() const { return alpha; }
    bool isLeaving() const { return leaving; }

protected:
    // The logo at the screen's size, from the texture cache.
    void loadLogo(const char* name);
    // Leaving once the pad's START (29) or action 0 is down.
    void checkSkipInputs();
    // The logo over the whole screen, white with the fade's opacity; the title also sets its
    // blend function.
    void drawLogo(bool setBlendFunction);

    platform::gfx::Texture* texture = nullptr;
    SoundInstance* music = nullptr;
    float time = 0;
    float alpha = 0;
    bool leaving = false;
};
