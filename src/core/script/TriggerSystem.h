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

    void queueRemoval(Entity* entity);
    // Destroys the queued entities with their transform children, first queued first.
    void flushRemovals();
    // Forgets the queue without destroying anything (the entities are gone already).
    void clearRemovals();

    // Whether an enemy is chasing the player, as the installed question answers it.
    bool isChaseReported() const;
    // The question whose true answer holds the triggers back; null: no chase is ever reported.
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

    // Installed by the World (the guards' own chase state, see GuardChaseHold).
    bool (*chaseQuery_)() = nullptr;
};
