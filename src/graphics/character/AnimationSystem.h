#pragma once
// Updates every enabled AnimationComponent of an active entity once per World update. Animated
// props (tag "ANIMATED") are left in their last pose while the camera cannot see them or they
// look smaller than a fiftieth of the field of view.
#include "platform/math/Plane.h"
#include "platform/math/Vectors.h"

class Entity;

// The active camera as the animation sees it: where it stands and looks, its field of view
// (radians) and its six frustum planes, inside on the positive side.
struct AnimationView {
    Vector3 eye;
    Vector3 forward{0.0f, 0.0f, 1.0f};
    float fov = 0.872664626f;
    Plane frustum[6];
};

class AnimationSystem {
public:
    static AnimationSystem& getInstance();

    void update(float dt);
    // Whether the entity's model is on screen and not too small to matter; true without a view
    // or a model mesh to judge by.
    bool isVisible(Entity* entity) const;

    // The camera owner hands over the active camera once per update, before the animation runs.
    void setView(const AnimationView& view) {
        view_ = view;
        hasView_ = true;
    }
    void clearView() { hasView_ = false; }
    const AnimationView* getView() const { return hasView_ ? &view_ : nullptr; }

private:
    AnimationSystem() = default;

    AnimationView view_;
    bool hasView_ = false;
};
