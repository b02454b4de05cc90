#pragma once
// The tree both guard kinds share: it makes the guard's EnemyDataComponent, keeps the state its
// actions share, and builds the branches above the kind's own calm routine, in the order of a
// guard's concerns: a witnessed murder, dying, striking, seeing the player, walking a path it
// tracks, corpses, allies' warnings, noise, turning toward a half-noticed player, searching.
//
// The guard's senses are not in the game yet: the branches that only they can open (panic,
// striking, sight, finding corpses, allies' warnings, hearing) are in place but shut, and the
// actions that only they lead to do nothing. Dying and walking a tracked path work.
#include <set>
#include <string>

#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/TreeTimer.h"
#include "gameplay/ai/WaypointGraph.h"

class EnemyDataComponent;

class BTCommon : public BehaviourTree {
public:
    // The tree's part, then a new EnemyDataComponent for the owner, filed with the entity
    // manager, then reset. The owner must have its transform.
    explicit BTCommon(Entity* owner);

    // Clears the investigation points and flags, the corpse and the chase request; the timers
    // and the remembered corpses stay.
    void reset() override;
    // Yellow axes, the alert texts while the guard is not calm, and its path.
    void renderDebug() override;

    // A path from the guard's position to the target, appended as the waypoint graph plans it.
    void requestPathTo(const btVector3& target, WaypointPath& path);
    // Forgets what the tree keeps of the entity, which is being destroyed or taken out of the
    // world; only a destroyed one leaves the guard's memory of corpses.
    virtual void forgetEntity(Entity* entity, bool destroyed);

    TreeTimer allyLookTimer;
    TreeTimer panicTimer;
    bool trackingTarget = false;
    bool trackingPlayer = false;
    bool swordDrawn = false;
    bool playerKilled = false;
    bool stopSearchingFlag = false;
    bool turnStarted = false;
    btVector3 corpsePoint{0, 0, 0};
    btVector3 allyPoint{0, 0, 0};
    Entity* corpse = nullptr;
    EnemyDataComponent* enemyData = nullptr;
    std::set<Entity*> rememberedCorpses;
    bool joinChase = false;

protected:
    // The root of that name and every branch but the kind's last.
    void buildSharedBranches(const std::string& rootName);
    // The name of the node run last, empty before any.
    const std::string& lastNodeName() const;
    btVector3 position() const;

private:
    bool takeDamageCondition();
    int takeDamage();
    int die();
    bool trackTarget();
    bool pathToTrack();
    int trackNextPoint();
    bool corpseToLookAt();
    bool playerHalfNoticed();
    bool searchingPlayer();
    // The condition of each branch that only the guard's senses can open: false, as it has none.
    bool shutUntilSensesExist();
};
