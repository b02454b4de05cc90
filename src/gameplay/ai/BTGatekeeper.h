#pragma once
// A guard that keeps a post: when nothing else calls it, it walks back to the post, turns to the
// post's direction, then idles, now in its first idle and now in its second, or talks with its
// partner while both are calm. Partners are bound in pairs; when one dies or leaves the world
// the other loses its partner and, if they were talking, joins a chase.
#include "core/entity/Entity.h"
#include "gameplay/ai/BTCommon.h"

struct Matrix;
class BTComponent;

class BTGatekeeper : public BTCommon {
public:
    explicit BTGatekeeper(Entity* owner);

    void setPostPosition(const btVector3& position);
    // The horizontal direction from the post to the point; call it after the post is set. A
    // point straight above or below the post gives no direction, and the guard keeps whatever
    // way it faces there.
    void setLookAtPoint(const btVector3& point);
    // Binds the partner (none unbinds). Mutual: the partner takes this guard in turn. Release:
    // the former partner is unbound first, and joins a chase when it was talking. A partner that
    // is this guard itself or no gatekeeper is refused, changing nothing.
    void setTalkPartner(Entity* partner, bool mutual, bool release);
    void forgetEntity(Entity* entity, bool destroyed) override;

    // The gatekeeper tree of the entity, or null.
    static BTGatekeeper* of(Entity* entity);

    WaypointPath postPath;
    bool pathToPost = false;
    btVector3 postPosition{0, 0, 0};
    btVector3 postDirection{0, 0, 0};
    TreeTimer idleTimer;
    bool secondIdle = false;
    Entity* partner = nullptr;
    bool partnerOnLeft = false;

private:
    bool generatePathToGKCondition();
    int generatePathToGK();
    bool goToGKPlaceCondition();
    int goToGKPlace();
    bool lookAtGKCondition();
    int lookAtGK();
    bool talk();
    bool talkLeftCondition();
    bool idle2Condition();
    int idle2();
    int idle();
};

// The guard the entity factory makes keeps its post where it was made and faces along the spawn
// placement's front axis (x negated).
void postGatekeeperAtSpawn(BTComponent* component, const Matrix& spawn);
