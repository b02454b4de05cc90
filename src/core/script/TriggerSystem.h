#pragma once
// Checks the level's triggers every 0.7 s of game time, unless an enemy is chasing the player,
// and destroys the entities of one-shot triggers that fired, at the check after they fired.
#include <list>

class Entity;

class TriggerSystem {
public:
    static TriggerSystem& getInstance();

    TriggerSystem(const TriggerSystem&) = delete;
    TriggerSystem& operator=(const TriggerSystem&) = delete;

    // Called with the fixed step by the world update while the trigger switch is on.
    void update(float seconds);
    // One check of the triggers at once, for a level that has just loaded: a trigger the player
    // stands in from the start fires before the level's first frame, not up to a period later.
    // No chase holds it back (no guard of the level has begun one), and the period's timer runs
    // on as it was.
    void checkAtLevelStart();

    void queueRemoval(Entity* entity);
    // Destroys the queued entities with their transform children, first queued first.
    void flushRemovals();
    // Forgets the queue without destroying anything (the entities are gone already).
    void clearRemovals();

    // Whether the awareness compass saw an enemy chasing the player at its latest drawing.
    bool isChaseReported() const;
    // The compass installs the question it answers; null: no chase is ever reported.
    void setChaseQuery(bool (*query)()) { chaseQuery_ = query; }

    float elapsed = 0.0f;
    float period = 0.7f;

    struct QueuedEntity {
        Entity* entity;
        int id;
    };
    std::list<QueuedEntity> removalQueue;

private:
    TriggerSystem() = default;

    // Every trigger of an active entity checks whether the player came in or went out.
    void checkTriggers(float seconds);

    // Installed by the awareness compass when it is built; until then no chase holds back.
    bool (*chaseQuery_)() = nullptr;
};
