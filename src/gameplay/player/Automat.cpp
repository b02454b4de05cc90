#include "gameplay/player/Automat.h"

Automat::~Automat() = default;

void Automat::init() {}

void Automat::reset() {}

void Automat::renderDebug() {}

void Automat::update(float dt) {
    // The handler may set another state; the new name is read only at the next update.
    auto found = states_.find(state_);
    if (found == states_.end()) return;
    (this->*(found->second))(dt);
}
