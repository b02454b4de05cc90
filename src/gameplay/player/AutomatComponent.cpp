#include "gameplay/player/AutomatComponent.h"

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
