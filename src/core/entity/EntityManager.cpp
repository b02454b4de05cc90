#include "core/entity/EntityManager.h"

#include <algorithm>

#include "core/World.h"
#include "core/entity/TransformComponent.h"

EntityManager& EntityManager::getInstance() {
    static EntityManager instance;
    return instance;
}

EntityManager::~EntityManager() { destroyAllEntities(); }

Entity* EntityManager::createEntity() {
    Entity* entity = new Entity(nextEntityId());
    entitiesById_[entity->id] = entity;
    if (freeIdsKnown_) {
        freeIds_.erase(entity->id);
        if (entity->id >= highWaterId_) highWaterId_ = entity->id + 1;
    }
    return entity;
}

int EntityManager::nextEntityId() {
    if (nextId_ < idLimit) return nextId_++;
    // The lowest id not held. From the moment the counter is spent, every id below the
    // high-water mark that no entity holds is kept in the free set, so the lowest of them is the
    // answer; when there is none, every id below the mark is held and the mark itself is free.
    // When all of 0 .. idLimit - 1 are held this goes past the limit rather than hand out a
    // duplicate. Asking again before an entity takes the id gives the same id.
    if (!freeIdsKnown_) {
        for (int id = 0; id < idLimit; ++id)
            if (!entitiesById_.count(id)) freeIds_.insert(freeIds_.end(), id);
        highWaterId_ = idLimit;
        freeIdsKnown_ = true;
    }
    return freeIds_.empty() ? highWaterId_ : *freeIds_.begin();
}

void EntityManager::registerName(Entity* entity) {
    if (entitiesByName_.emplace(entity->name, entity).second) namesHeld_[entity].push_back(entity->name);
}

void EntityManager::addComponent(Component* component, Entity* entity) {
    const char* typeName = component->getTypeName();
    auto byType = componentsByType_.find(std::string_view(typeName));
    if (byType == componentsByType_.end()) {
        byType = componentsByType_.emplace(typeName, ComponentMap()).first;
        classesChanged();
    }
    byType->second.emplace(entity, component);
    componentsByEntity_[entity].insert(component);
}

void EntityManager::classesChanged() {
    if (++classesVersion_ == 0) classesVersion_ = 1;
}

Component* EntityManager::getComponent(std::string_view typeName, Entity* entity) const {
    auto byType = componentsByType_.find(typeName);
    if (byType == componentsByType_.end()) return nullptr;
    auto found = byType->second.find(entity);
    return found == byType->second.end() ? nullptr : found->second;
}

EntityManager::ComponentMap* EntityManager::getComponentsByType(std::string_view typeName) {
    auto byType = componentsByType_.find(typeName);
    return byType == componentsByType_.end() ? nullptr : &byType->second;
}

EntityManager::ComponentSet* EntityManager::getComponentsOfEntity(Entity* entity) {
    auto found = componentsByEntity_.find(entity);
    return found == componentsByEntity_.end() ? nullptr : &found->second;
}

Entity* EntityManager::getEntityById(int id) const {
    auto found = entitiesById_.find(id);
    return found == entitiesById_.end() ? nullptr : found->second;
}

Entity* EntityManager::findEntityByName(const std::string& name) const {
    auto found = entitiesByName_.find(name);
    return found == entitiesByName_.end() ? nullptr : found->second;
}

void EntityManager::setActiveByName(const std::string& name, bool active) {
    if (Entity* entity = findEntityByName(name)) entity->active = active;
}

void EntityManager::destroyEntity(Entity* entity, bool withChildren) {
    if (!entity) return;

    if (withChildren) {
        if (TransformComponent* transform = getComponent<TransformComponent>(entity)) transform->destroyChildren();
    }
    for (DestroyedEntityListener* listener : destroyedEntityListeners_) listener->onEntityDestroyed(entity);

    // Components filed by type, in the order of their type names. Each entry is removed before
    // its component is deleted, so a destructor never finds a half-destroyed neighbour.
    auto ownSet = componentsByEntity_.find(entity);
    for (auto& byType : componentsByType_) {
        auto found = byType.second.find(entity);
        if (found == byType.second.end()) continue;
        Component* component = found->second;
        byType.second.erase(found);
        if (ownSet != componentsByEntity_.end()) ownSet->second.erase(component);
        delete component;
    }

    // Components never filed by type (a second one of a class already filed).
    ownSet = componentsByEntity_.find(entity);
    if (ownSet != componentsByEntity_.end()) {
        ComponentSet rest = std::move(ownSet->second);
        componentsByEntity_.erase(ownSet);
        for (Component* component : rest) delete component;
    }

    auto byId = entitiesById_.find(entity->id);
    if (byId != entitiesById_.end() && byId->second == entity) {
        entitiesById_.erase(byId);
        if (freeIdsKnown_) freeIds_.insert(entity->id);
    }

    // Only the names this entity holds: a name another entity registered first stays with it.
    auto held = namesHeld_.find(entity);
    if (held != namesHeld_.end()) {
        for (const std::string& name : held->second) entitiesByName_.erase(name);
        namesHeld_.erase(held);
    }

    delete entity;
}

void EntityManager::destroyAllEntities() {
    // Parents and children alike go in id order; a transform whose parent went first has been
    // detached by then.
    while (!entitiesById_.empty()) destroyEntity(entitiesById_.begin()->second, false);
    for (auto& byType : componentsByType_) byType.second.clear();
    componentsByType_.clear();
    classesChanged();
    componentsByEntity_.clear();
}

void EntityManager::addDestroyedEntityListener(DestroyedEntityListener* listener) {
    if (listener) destroyedEntityListeners_.push_back(listener);
}

void EntityManager::removeDestroyedEntityListener(DestroyedEntityListener* listener) {
    destroyedEntityListeners_.erase(
        std::remove(destroyedEntityListeners_.begin(), destroyedEntityListeners_.end(), listener),
        destroyedEntityListeners_.end());
}

btVector3 EntityManager::getPlayerPosition() const {
    Entity* player = World::getInstance()->player;
    TransformComponent* transform = player ? getComponent<TransformComponent>(player) : nullptr;
    btVector3* position = transform ? transform->getPosition() : nullptr;
    return position ? *position : btVector3(0, 0, 0);
}
