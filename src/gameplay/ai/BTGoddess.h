#pragma once
// The goddess the cinematic sequences stage in the cemetery. She waits as a bird, the level's
// "goddess_crow", until she is asked to be born: the bird circles and is reborn as the goddess.
// Then she gives the player the powers, changes place to the player's named points "g001" and
// "g002" (one each time she is asked) and turns toward the player or a point she is shown,
// until she is asked to vanish. The sequences only ask; this tree plays the animations on her
// two entities, moves her and shows the effects.
//
// The tree belongs to the entity "goddess_bt", which has no animation of its own.
#include <LinearMath/btVector3.h>

#include <deque>
#include <string>

#include "gameplay/ai/BehaviourTree.h"

class TransformComponent;

class BTGoddess : public BehaviourTree {
public:
    explicit BTGoddess(Entity* owner);

    void renderDebug() override;
    void reset() override {}

    // The bird form and the goddess; the bird idles and the goddess hovers from now on.
    void setEntities(Entity* goddessCrow, Entity* goddess);

    // Each request only raises its flag; the tree takes it up from its next tick at the root.
    void requestBirth() { birthRequested = true; }
    void requestGivePowers() { givePowersRequested = true; }
    void requestChangePlace() { changePlaceRequested = true; }
    void requestPoof() { poofRequested = true; }
    // She keeps turning toward the point, about the vertical. A point straight above or below
    // her changes nothing.
    void setLookAtPoint(const btVector3& point);

    bool poofCondition() { return poofRequested; }
    bool teaching() { return isTeaching; }
    // The two requests below are used up by the test that sees them.
    bool givePowersCondition();
    bool change_place();
    bool born_seq() { return birthRequested; }

    int flyToPlace();
    int beBorn();
    int dissappear();
    int poof();
    int idleGoddess();

    TransformComponent* crowFormTransform = nullptr;
    TransformComponent* goddessTransform = nullptr;
    Entity* goddessEntity = nullptr;
    Entity* crowFormEntity = nullptr;
    bool poofRequested = false;
    bool isTeaching = false;
    bool changePlaceRequested = false;
    bool birthRequested = false;
    bool givePowersRequested = false;
    // Radians a tick.
    float turnRate = 0.03f;
    // The names of her places among the player's named points, the next first.
    std::deque<std::string> placeNames;
    // Zero: none, she turns toward the player; else the horizontal unit direction she turns to.
    btVector3 lookDirection{0, 0, 0};

private:
    void buildTree();
    // Whether the goddess's one-shot "disappear" is over: held at its end, and then let go. A
    // goddess whose animation cannot play it has nothing to wait for.
    bool vanishingDone();
    void sparkle(const btVector3& at);
};
