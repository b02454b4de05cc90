#pragma once
// One animated character in the world: the library's model over a character kind, its mixer,
// and the root motion between the animation and the entity. Each update first moves the entity
// by the root motion of the previous skeleton update, then places the skeleton at the entity
// (position and turn), then animates; the skeleton therefore ends up in world space, and is
// drawn group by group with its bone palette.
#include <cal3d/vector.h>

class CalModel;
class CCoreModel;
class CMesh;
class CMixer;
class Entity;

class CharacterInstance {
public:
    // The model over core, with this character's mixer installed; no model (nothing animates
    // or draws) when the core model has no skeleton.
    CharacterInstance(CCoreModel* core, Entity* owner);
    ~CharacterInstance();
    CharacterInstance(const CharacterInstance&) = delete;
    CharacterInstance& operator=(const CharacterInstance&) = delete;

    // Root motion out and root transform in, without animating.
    void syncRootTransform();
    // Root motion out, root transform in, then the animation and the skeleton: all of it while
    // the owner's AnimationComponent is enabled; otherwise only the skeleton, and only when
    // skeletonIfDisabled is set (the pose is recomputed without advancing time).
    void update(float dt, bool skeletonIfDisabled);
    // Draws group `group` of mesh `meshIndex` of the core model with the group's bone palette
    // in the effect's "bones"; a mesh or group outside the lists draws nothing.
    void renderSkinnedGroup(int group, int meshIndex);

    CCoreModel* getCCoreModel() const { return core_; }
    CalModel* getModel() const { return model_; }
    // Null when there is no model.
    CMixer* getMixer() const { return mixer_; }
    Entity* getOwner() const { return owner; }

    // The mesh of the owner's ModelComponent (null without one): its bounds lift the skeleton by
    // half their height and tell whether the character is on screen.
    const CMesh* getModelMesh() const;

    float scale = 1.0f;
    Entity* owner;
    // The root travel of the last skeleton update, applied to the owner at the next update.
    CalVector pendingRootDelta;
    bool rootMotionPending = false;

private:
    void applyRootMotion();
    void placeRoot();
    bool animationEnabled() const;

    CCoreModel* core_;
    CalModel* model_ = nullptr;
    CMixer* mixer_ = nullptr;
};
