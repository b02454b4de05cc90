/*
 * Ties an automaton to the component system by passing reset, update and debug drawing on to it;
 * without one, these calls do nothing.
 */
#include "gameplay/player/AutomatComponent.h"

#include "core/World.h"
#include "gameplay/player/AUTPlayer.h"

AutomatComponent::AutomatComponent(Entity* owner)
    : AutomatComponent(owner, new AUTPlayer(World::getInstance()->player)) {}

// Takes ownership: the destructor deletes the automaton, so it must come from new and belong to no
// one else.
AutomatComponent::AutomatComponent(Entity* owner, Automat* automaton) : Component(owner), automat(automaton) {
    if (automat) automat->init();
}

AutomatComponent::~AutomatComponent() { delete automat; }

void AutomatComponent::reset() {
    if (automat) automat->reset();
}

void AutomatComponent::update(float dt) {
    if (automat) automat->update(dt);
}

void AutomatComponent::renderDebug() {
    if (automat) automat->renderDebug();
}
