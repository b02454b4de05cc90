#pragma once
// The title logo: fades in and stays until the player skips it, then the World follows.
#include "core/LogoScreen.h"

class TitleScreen : public LogoScreen {
public:
    void enter() override;
    void update(float dt) override;
    void render() override;
};
