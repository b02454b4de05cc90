/*
 * Reaches the automaton through the World's current player on each call, and gives up quietly when
 * the player, its component or the expected automaton type is absent.
 */
#include "gameplay/player/PlayerKillTarget.h"

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"

namespace {

AUTPlayer* playerAutomaton() {
    Entity* player = World::getInstance()->player;
    auto* automat = player ? EntityManager::getInstance().getComponent<AutomatComponent>(player) : nullptr;
    return automat ? dynamic_cast<AUTPlayer*>(automat->automat) : nullptr;
}

}  // namespace

int playerKillKind() {
    AUTPlayer* automaton = playerAutomaton();
    return automaton ? automaton->killKind : 0;
}

// The comparison matters: a guard that goes away must not clear a target that is by now another
// guard.
void forgetPlayerKillTarget(Entity* guard) {
    if (AUTPlayer* automaton = playerAutomaton())
        if (automaton->killTarget == guard) automaton->killTarget = nullptr;
}
