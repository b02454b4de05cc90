/*
 * Forwards each query to the one installed function, answering false while there is none.
 */
#include "graphics/fx/PlayerShadowState.h"

namespace {
PlayerShadowStateSource installed = nullptr;
}

void setPlayerShadowStateSource(PlayerShadowStateSource source) { installed = source; }

bool queryPlayerShadowState(PlayerShadowState& state) { return installed && installed(state); }
