#include "core/World.h"

World* World::getInstance() {
    static World* instance = new World;
    return instance;
}

void World::enter() {}

void World::update(float dt) { (void)dt; }

void World::render() {}

void World::onChar(int code) { (void)code; }
