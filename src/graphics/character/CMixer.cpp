/*
 * Blends actions and cycles into the skeleton while diverting root motion from the pose to the
 * character. For an action with a root track, the track's sample is subtracted from the parentless
 * bones, and its change since that action's previous sample is added to pendingRootDelta.
 */
#include "graphics/character/CMixer.h"

#include <cal3d/coreanimation.h>
#include <cal3d/corebone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/coretrack.h>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/character/CharacterMath.h"

CMixer::CMixer(CalModel* model, CharacterInstance* character) : AnimationMixer(model), character_(character) {}

void CMixer::updateSkeleton() {
    if (!beginSkeletonUpdate()) return;
    // Both values start afresh here, and the loop below adds up the travel of all running actions.
    character_->rootMotionPending = false;
    character_->pendingRootDelta = CalVector(0.0f, 0.0f, 0.0f);
    CCoreModel* core = character_->getCCoreModel();
    CalCoreSkeleton* skeleton = core->getCoreSkeleton();

    for (AnimationAction* action : getAnimationActionList()) {
        if (!action->on()) continue;
        CalCoreAnimation* animation = action->getCoreAnimation();
        const RootTrack* rootTrack = core->findRootTrack(animation->getName());
        CalVector rootSample;
        if (rootTrack) {
            character_->rootMotionPending = true;
            rootSample = copyVec3(rootTrack->sample(action->getTime()));
        }
        bool rootMoved = false;
        for (CalCoreTrack* track : animation->getListCoreTrack()) {
            CalVector translation;
            CalQuaternion rotation;
            if (!sampleTrack(track, action->getTime(), translation, rotation)) continue;
            if (rootTrack && skeleton->getCoreBone(track->getCoreBoneId())->getParentId() == -1) {
                // With a root bone at 12.5, a sample of 12 and a previous sample of 10, the pose
                // keeps 0.5 and the character gets 2. Every parentless bone is shifted, but the
                // travel counts once per action.
                translation -= rootSample;
                // Each action moves the entity by its own track only, so two root-moving actions
                // that overlap or follow each other never take one another's travel for theirs.
                if (!rootMoved) {
                    character_->pendingRootDelta += rootSample - action->lastRootSample;
                    action->lastRootSample = rootSample;
                    rootMoved = true;
                }
            }
            blendActionTrack(*action, *track, translation, rotation);
        }
    }
    // Actions are locked as one layer before the cycles are blended, and the cycles before the
    // result reaches the bones.
    blend_.lockState();
    blendCycles();
    blend_.lockState();
    finishSkeletonUpdate();
}
