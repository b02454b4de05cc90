/*
 * Turns the player's distance from an entity into enter and exit events and runs the trigger's
 * script command on the one its kind asks for. Each update compares the new inside state with the
 * previous one, so a stay or a crossing between two checks fires nothing.
 */
#include "core/script/TriggerComponent.h"

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerSystem.h"

TriggerComponent::TriggerComponent(Entity* owner) : Component(owner) {}

void TriggerComponent::setKind(const std::string& text) {
    if (text == "ONENTER") kind = OnEnter;
    else if (text == "ONEXIT") kind = OnExit;
    else if (text == "ONFIRSTENTER") kind = OnFirstEnter;
    else if (text == "ONFIRSTEXIT") kind = OnFirstExit;
}

void TriggerComponent::update(float seconds) {
    EntityManager& entities = EntityManager::getInstance();
    auto* transform = entities.getComponent<TransformComponent>(owner);
    btVector3* position = transform ? transform->getPosition() : nullptr;
    // A trigger without a place is never entered.
    if (!position) return;

    // Must come before inside is recomputed, or no change would ever be seen.
    wasInside = inside;
    btVector3 player = entities.getPlayerPosition();
    float dx = position->x() - player.x(), dy = position->y() - player.y(), dz = position->z() - player.z();
    // Squared distances avoid a root: with radius 2 the limit is 4, and an offset of (1, 1, 1)
    // gives 3, inside. The default of -1 is below any square.
    inside = radiusSquared > dx * dx + dy * dy + dz * dz;

    bool entered = inside && !wasInside;
    bool left = wasInside && !inside;
    bool fires = ((kind == OnEnter || kind == OnFirstEnter) && entered) ||
                 ((kind == OnExit || kind == OnFirstExit) && left);
    if (!fires) return;
    // A command that fails changes nothing more, but is reported.
    LuaManager* lua = LuaManager::getInstance();
    if (!lua->runString(command.c_str()))
        debugPrintf("Trigger %s: the command \"%s\" failed: %s\n", owner->name.c_str(), command.c_str(),
                    lua->lastError.c_str());
    // Queued, not destroyed, because TriggerSystem is still walking the triggers here. A failed
    // command uses up a one-shot trigger as well.
    if (kind == OnFirstEnter || kind == OnFirstExit) TriggerSystem::getInstance().queueRemoval(owner);
}
