#pragma once
// The tree both guard kinds share: it makes the guard's EnemyDataComponent, keeps the state its
// actions share, and builds the branches above the kind's own calm routine, in the order of a
// guard's concerns: a witnessed murder, dying, striking, seeing the player, walking a path it
// tracks, corpses, allies' warnings, noise, turning toward a half-noticed player, searching.
//
// The senses and reactions live in files of their own: GuardSight (the sight test and
// suspicion), GuardHearing, GuardCorpses, GuardPanic, GuardAllies, GuardSword, GuardChase (the
// chase and the blow) and GuardSearch; GuardSenses holds what they share about the player.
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

    // Clears the investigation points and flags, the corpse and the chase request, and takes
    // back a warning the guard has posted; the timers and the remembered corpses stay.
    void reset() override;
    // Yellow axes, the alert texts while the guard is not calm, and its path.
    void renderDebug() override;

    // A path from the guard's position to the target, appended as the waypoint graph plans it;
    // counted in the guard's plans made.
    void requestPathTo(const btVector3& target, WaypointPath& path);
    // Forgets what the tree keeps of the entity, which is being destroyed or taken out of the
    // world; only a destroyed one leaves the guard's memory of corpses.
    virtual void forgetEntity(Entity* entity, bool destroyed);

    // The sight test: whether the guard has the player in view now, growing or losing suspicion
    // on the way; it starts a chase at full suspicion in the near cone, or at once for a guard
    // asked to join an ally's chase.
    bool choose_strategy();
    // Suspicion grows faster the faster the player moves; it is capped at 1.
    void raiseSuspicion(float amount);
    // Suspicion falls by 0.01, not below 0.
    void decaySuspicion();
    // Conditions of the senses, each tested by the branch named like it.
    bool panic_sequence();
    bool remember_corpse();
    bool look_and_decide();
    bool search_and_go();
    bool attackCondition();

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

    // What the senses know of the player: none without a player in the world.
    Entity* player() const;
    btVector3 playerPosition() const;
    // 0 blended, 1 on shadow, 2 visible, 3 illuminated, 4 teleporting.
    int playerVisibility() const;
    float playerNoiseRadiusSq() const;
    // Squared distance from the guard to the point.
    float distanceSq(const btVector3& point) const;
    // Nothing but characters and invisible geometry between the guard's eye and the point.
    bool clearLineTo(const btVector3& point) const;
    // The sight range's square against a visible player, widened while the guard is alerted.
    float alertedSightRangeSq() const;
    void turnTowardPlayer(float rateFactor = 1.0f);

    // One-shot animations, cycle changes and sounds of the guard; nothing without animation.
    void playOneShot(const std::string& name, float fadeIn, float fadeOut, bool autoLock = false);
    bool isPlaying(const std::string& name) const;
    bool isAtFrame(const std::string& name, int frame) const;
    void changeCycle(const std::string& name, float delay);
    // A sound of the guard at its place: "data/sfx/" + file, named "enemy_" + file.
    void playGuardSound(const std::string& file);
    void drawSword(float fadeOut);

    bool alertAndChase();
    bool allyNotAlerted();
    bool swordSheathed();
    bool alwaysTrue() { return true; }
    bool lookAtCorpseNear();
    bool firstCorpse();
    bool stopSearchingCondition();
    bool lookPointSet();

    int fall();
    int beScared();
    int standUp();
    int attack();
    int alertAllies();
    int lookToAlly();
    int goWithAlly();
    int unsheathe();
    int unsheatheIfHasTo();
    int sheathe();
    int chasePlayer();
    int goToCorpse();
    int lookAtCorpse();
    int lookAtSoundSource();
    int goToSoundSource();
    int stopTracking();
    int lookAt();
    int chooseLookAt();
    int stopSearching();
    int lookForPlayer();
};
