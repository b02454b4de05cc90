/*
 * Destroys each track's contents before deleting it, then empties the list so that no freed
 * pointer stays behind.
 */
#include "graphics/character/CoreAnimationTracks.h"

#include <cal3d/coreanimation.h>
#include <cal3d/coretrack.h>

void releaseCoreAnimationTracks(CalCoreAnimation* coreAnimation) {
    if (!coreAnimation) return;
    for (CalCoreTrack* track : coreAnimation->getListCoreTrack()) {
        track->destroy();
        delete track;
    }
    coreAnimation->getListCoreTrack().clear();
}
