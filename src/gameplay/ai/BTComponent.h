#pragma once
// Owns an entity's behaviour tree and ticks it. The tree is built from the kind the level or the
// entity factory names; a cinematic sequence installs its own tree later.
#include "core/entity/Component.h"

class BehaviourTree;

class BTComponent : public Component {
public:
    static constexpr const char* typeName = "BTComponent";
    const char* getTypeName() const override { return typeName; }

    enum Kind { Gatekeeper = 0, Patrol = 1, Crow = 2, NoTree = 3, Goddess = 4 };

    // Builds the tree of the kind; kind 3 and unknown kinds start without one, and so does a
    // guard whose entity has no transform yet.
    BTComponent(Entity* owner, int kind);
    ~BTComponent() override;

    // The tree's tick; nothing without a tree.
    void update(float seconds) override;
    // Guards start their tree from the root and reset it; the crow resets its tree.
    void reset() override;
    // The old tree is queued for deletion at the next BTSystem update (so an action may replace
    // its own tree); the new one, which may be null, is owned from now on, and leaves the queue
    // when an earlier replacement had put it there.
    void replaceTree(BehaviourTree* newTree);
    void renderDebug();

    BehaviourTree* tree = nullptr;
    int kind;
};
