#pragma once
// The long-lived managers are function-local statics, which the runtime destroys at exit in the
// reverse order of their making. Making them here, in one fixed order when the game starts,
// makes that order explicit: a manager is made before everything that holds on to what it owns,
// so it is destroyed after all of them, whichever is used first.
void createSingletons();
