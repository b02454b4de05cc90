/*
 * Adds a copy of each track's first pose at the animation's end, with the first track alone
 * deciding whether this is needed.
 */
#include "graphics/character/CoreAnimationLoop.h"

#include <cal3d/coreanimation.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

bool closeAnimationLoop(CalCoreAnimation* coreAnimation) {
    if (!coreAnimation) return false;
    std::list<CalCoreTrack*>& tracks = coreAnimation->getListCoreTrack();
    if (tracks.empty() || !tracks.front() || tracks.front()->getCoreKeyframeCount() == 0) return false;
    CalCoreTrack* first = tracks.front();
    CalCoreKeyframe* last = first->getCoreKeyframe(first->getCoreKeyframeCount() - 1);
    const float duration = coreAnimation->getDuration();
    // With a duration of 2.0 and a last keyframe at 1.9 the loop is closed; one at 2.0 leaves
    // everything unchanged.
    if (!last || !(last->getTime() < duration)) return false;

    for (CalCoreTrack* track : tracks) {
        if (!track || track->getCoreKeyframeCount() == 0) continue;
        CalCoreKeyframe* opening = track->getCoreKeyframe(0);
        auto* closing = new CalCoreKeyframe();
        closing->create();
        closing->setTime(duration);
        closing->setTranslation(opening->getTranslation());
        closing->setRotation(opening->getRotation());
        // The track holds the new keyframe from here on, so it is not deleted here.
        track->addCoreKeyframe(closing);
    }
    return true;
}
