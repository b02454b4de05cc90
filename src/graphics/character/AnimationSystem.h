#pragma once
// Updates every enabled AnimationComponent of an active entity once per World update. Animated
// props (tag "ANIMATED") are left in their last pose while the camera cannot see them or they
// look smaller than a fiftieth of the field of view.
class Entity;

class AnimationSystem {
public:
    static AnimationSystem& getInstance();

    void update(float dt);
    // Whether the entity's model is inside the active camera's view and not too small to matter
    // there; true without an active camera or a model mesh to judge by.
    bool isVisible(Entity* entity) const;

private:
    AnimationSystem() = default;
};
