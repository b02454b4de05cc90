#pragma once
// How the sequences reach the goddess's tree, the tree of the entity "goddess_bt": they only
// raise its requests, and the tree turns them into her animations, moves and effects. A level
// without that tree makes each request a no-op (the finder says so once, on the debug output).
#include <LinearMath/btVector3.h>

class BTGoddess;

namespace goddess_requests {

// The tree of "goddess_bt", or null with a message naming the sequence.
BTGoddess* find(const char* sequence);
void requestBirth(BTGoddess* goddess);
void requestGivePowers(BTGoddess* goddess);
void requestChangePlace(BTGoddess* goddess);
void requestPoof(BTGoddess* goddess);
// She keeps turning toward the point.
void setLookAtPoint(BTGoddess* goddess, const btVector3& point);

}  // namespace goddess_requests
