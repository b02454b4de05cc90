#pragma once
// Ticks every behaviour tree once per World update and keeps what the guards share: the alerts
// they post, the corpses they may find, the player's nearest waypoint and the murder flag. Trees
// and entities that must not go while an action runs are queued and deleted at the next update.
//
// Entries for an entity are forgotten as the entity is destroyed, so a corpse, an alert or a
// queued deletion never outlives its entity; the guards' trees forget it too.
#include <map>
#include <set>

#include "core/entity/EntityManager.h"
#include "platform/math/Vectors.h"

class BehaviourTree;
class Entity;

class BTSystem : private EntityManager::DestroyedEntityListener {
public:
    static BTSystem& getInstance();

    BTSystem(const BTSystem&) = delete;
    BTSystem& operator=(const BTSystem&) = delete;

    // The queues first, then the murder flag, then every enabled tree of an active entity.
    void update(float seconds);

    // A copy of the position, replacing the enemy's earlier alert.
    void setAlert(Entity* enemy, const Vector4& position);
    void clearAlert(Entity* enemy);
    void addDeadBody(Entity* entity);
    void forgetDeadBody(Entity* entity);
    // Each entity or tree is queued once.
    void queueEntityDeletion(Entity* entity);
    void queueTreeDeletion(BehaviourTree* tree);
    // Takes a tree out of the queue again: it has been installed once more and must live on.
    void cancelTreeDeletion(BehaviourTree* tree);
    // Takes a dead or removed guard out of the world for good: its tree stops, it is no corpse
    // any more and its warning is gone, the guards forget it, its entity goes inactive and
    // stands at (0, -1000, 0) even after a respawn; a gatekeeper loses its tree and its partner.
    void disableEnemy(Entity* entity);
    // Empties the alerts, the corpses and both queues (the level's unload, once every entity is
    // gone). The queued trees are deleted: nothing else owns them any more. The queued entities
    // were destroyed with the level.
    void clear();
    void renderDebug();

    // Every guard tree forgets what it keeps of the entity, which is being destroyed or leaves
    // the world (a body taken away, a guard dying).
    void forgetInGuardTrees(Entity* entity, bool destroyed);

    // The shading of a guard from its light state (1 dark, 2 lit by a directional light, 3 by a
    // point light): the skin technique for it and a tint easing toward dark grey or white.
    void shadeEnemy(Entity* entity, int lightState, float seconds);

    std::map<Entity*, Vector4*> alerts;
    int playerWaypoint = -1;
    std::set<Entity*> deadBodies;
    std::set<Entity*> entityDeletionQueue;
    std::set<BehaviourTree*> treeDeletionQueue;
    bool murderFlag = false;
    bool murderSeen = false;

private:
    BTSystem();
    ~BTSystem();
    void onEntityDestroyed(Entity* entity) override;
    void updateEnemyLighting(Entity* entity, float seconds);
};
