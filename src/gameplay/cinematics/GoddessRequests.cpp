/*
 * Finds the goddess's tree by its entity's name and passes requests on to it. A sequence calls
 * find() and hands the result to the other functions; each of them checks the pointer, so the
 * caller need not.
 */
#include "gameplay/cinematics/GoddessRequests.h"

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGoddess.h"

namespace goddess_requests {

BTGoddess* find(const char* sequence) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* holder = entities.findEntityByName("goddess_bt");
    auto* component = holder ? entities.getComponent<BTComponent>(holder) : nullptr;
    // A missing entity, a missing component and a tree of another class all end as the same null,
    // so one message serves for them all.
    auto* goddess = component ? dynamic_cast<BTGoddess*>(component->tree) : nullptr;
    if (!goddess)
        debugPrintf("%s: the level has no goddess's tree (\"goddess_bt\"); her part is skipped\n", sequence);
    return goddess;
}

void requestBirth(BTGoddess* goddess) {
    if (goddess) goddess->requestBirth();
}
void requestGivePowers(BTGoddess* goddess) {
    if (goddess) goddess->requestGivePowers();
}
void requestChangePlace(BTGoddess* goddess) {
    if (goddess) goddess->requestChangePlace();
}
void requestPoof(BTGoddess* goddess) {
    if (goddess) goddess->requestPoof();
}
void setLookAtPoint(BTGoddess* goddess, const btVector3& point) {
    if (goddess) goddess->setLookAtPoint(point);
}

}  // namespace goddess_requests
