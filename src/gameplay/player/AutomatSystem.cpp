#include "gameplay/player/AutomatSystem.h"

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/LockableAutomat.h"

AutomatSystem& AutomatSystem::getInstance() {
    static AutomatSystem instance;
    return instance;
}

void AutomatSystem::update(float dt) {
    auto automata = EntityManager::getInstance().getComponents<AutomatComponent>();
    if (!automata) return;
    for (auto [entity, component] : automata)
        if (entity->active) component->update(dt);
}

void AutomatSystem::setPlayerLocked(bool locked) {
    Entity* player = World::getInstance()->player;
    if (!player) return;
    AutomatComponent* component = EntityManager::getInstance().getComponent<AutomatComponent>(player);
    if (!component) return;
    auto* automaton = dynamic_cast<LockableAutomat*>(component->automat);
    if (!automaton) return;
    // A fall under way plays on to the respawn it asks for at its end, which brings the player to
    // the same resting state; the lock holds from now on either way.
    if (locked && automaton->getState() != "dying") {
        automaton->stopMovement();
        automaton->changeState("idleBasic");
    }
    automaton->inputLocked = locked;
}
