/*
 * Stores the owner without filing the component; that takes EntityManager::addComponent.
 */
#include "core/entity/Component.h"

Component::Component(Entity* owner_) : owner(owner_) {}

void Component::reset() {}

void Component::update(float) {}

Component::~Component() = default;
