#pragma once
// Holds the level's triggers back while a guard chases the player. The awareness compass will
// answer this question once it is in the game; until then the guards' own chase state does.

// Whether an enabled guard is in its chasing alert state.
bool anyGuardChasing();
// Installs anyGuardChasing as the trigger system's chase question.
void holdTriggersWhileGuardsChase();
