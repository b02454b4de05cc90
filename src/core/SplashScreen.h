#pragma once
// The studio logo over the title music: fades in, then out, then the title screen follows.
#include "core/LogoScreen.h"

class SplashScreen : public LogoScreen {
public:
    void enter() override;
    void update(float dt) override;
    void render() override;
};
