#pragma once
// What the graphics need to know of the player: how visible it is, whether it stands in shadow,
// whether it regenerates there (the shadow particles), and its life (those particles and the
// low-life tint of the picture). The player's components answer through a source they install;
// without one there is no player to follow: the player's effects do not emit and the tint
// keeps its last value.
struct PlayerShadowState {
    // 0 blended, 1 on shadow, 2 visible, 3 illuminated, 4 teleporting.
    int visibility = 2;
    bool inShadow = false;
    bool regenerationEnabled = false;
    float life = 0;
};

// Fills the state and answers true, or answers false when there is no player to ask.
using PlayerShadowStateSource = bool (*)(PlayerShadowState& state);

void setPlayerShadowStateSource(PlayerShadowStateSource source);
// False without a source or when the source has no player.
bool queryPlayerShadowState(PlayerShadowState& state);
