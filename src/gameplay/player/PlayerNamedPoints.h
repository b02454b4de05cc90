#pragma once
// The player's named points: the level's respawn points and the goddess's places, kept by the
// player's components, which answer through a source they install. Without a source no point
// is known.
struct Matrix;

// The named point in the transform's layout, or null for a name the level does not define.
using PlayerNamedPointSource = const Matrix* (*)(const char* name);

void setPlayerNamedPointSource(PlayerNamedPointSource source);
// Null without a source or for a name the source does not know.
const Matrix* findPlayerNamedPoint(const char* name);
