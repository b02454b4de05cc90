#include "gameplay/cinematics/GoddessRequests.h"

#include "core/DebugOutput.h"

// The goddess's tree is not part of the game yet: no level has it, and every request is skipped.

namespace goddess_requests {

BTGoddess* find(const char* sequence) {
    debugPrintf("%s: the level has no goddess's tree (\"goddess_bt\"); her part is skipped\n", sequence);
    return nullptr;
}

void requestBirth(BTGoddess*) {}
void requestGivePowers(BTGoddess*) {}
void requestChangePlace(BTGoddess*) {}
void requestPoof(BTGoddess*) {}
void setLookAtPoint(BTGoddess*, const btVector3&) {}

}  // namespace goddess_requests
