/*
 * Holds one function pointer and forwards lookups to it; installing another replaces it, and null
 * removes it.
 */
#include "gameplay/player/PlayerNamedPoints.h"

namespace {

PlayerNamedPointSource installedSource = nullptr;

}  // namespace

void setPlayerNamedPointSource(PlayerNamedPointSource source) { installedSource = source; }

const Matrix* findPlayerNamedPoint(const char* name) { return installedSource ? installedSource(name) : nullptr; }
