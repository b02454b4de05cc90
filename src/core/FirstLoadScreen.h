#pragma once
// The loading screen shown for at least one frame before the World loads its level.
#include "core/GameState.h"

class FirstLoadScreen : public GameState {
public:
    void enter() override;
    void update(float dt) override;
    void render() override;
    void onChar(int code) override;
};
