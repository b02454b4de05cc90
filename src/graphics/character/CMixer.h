#pragma once
// The character's mixer: the animation mixer whose skeleton update also takes root motion out.
// While an action with a root-motion track plays, the travel of its track is taken off the
// skeleton's root bone, so the body stays over the entity, and recorded as the movement that
// the character hands to its entity at the next update.
#include "graphics/character/AnimationMixer.h"

class CharacterInstance;

class CMixer : public AnimationMixer {
public:
    CMixer(CalModel* model, CharacterInstance* character);

    void updateSkeleton() override;

private:
    CharacterInstance* character_;
};
