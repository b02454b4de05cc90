#pragma once
// The studio logo over the title music: fades in, then out, then the title screen follows.
#include "core/GameState.h"

namespace platform::gfx {
class Texture;
}
class SoundInstance;

class SplashScreen : public GameState {
public:
    void enter() override;
    void update(float dt) override;
    void render() override;
    void onChar(int code) override;

    float getAlpha() const { return alpha; }
    bool isLeaving() const { return leaving; }

private:
    platform::gfx::Texture* texture = nullptr;
    SoundInstance* music = nullptr;
    float time = 0;
    float alpha = 0;
    bool leaving = false;
};
