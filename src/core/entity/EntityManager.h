#pragma once
// Owns every entity and every component. Components are filed under the type name of their
// class, so a per-type system can walk all components of one class and any code can ask an
// entity for its component of a given class.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/entity/Component.h"
#include "core/entity/ComponentsOf.h"
#include "core/entity/Entity.h"

class btVector3;

class EntityManager {
public:
    // Told of every entity just before it is destroyed, so that what others keep about it goes
    // with it: its id and its memory may be handed to a later entity.
    class DestroyedEntityListener {
    public:
        virtual void onEntityDestroyed(Entity* entity) = 0;

    protected:
        ~DestroyedEntityListener() = default;
    };

    using ComponentMap = std::map<Entity*, Component*>;
    using ComponentSet = std::set<Component*>;

    // Ids run from 0 to this limit minus one while the counter lasts.
    static constexpr int idLimit = 9999;

    static EntityManager& getInstance();
    // Destroys every remaining entity.
    ~EntityManager();

    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    // A new entity with the next id, entered in the id map; its name is not registered.
    Entity* createEntity();
    // The counter while it is below idLimit (and then counted up); after that the lowest id no
    // live entity holds (ids freed by destroyed entities are reused).
    int nextEntityId();
    // Enters the entity under its current name unless the name is taken: the first wins.
    void registerName(Entity* entity);

    // Files the component under its class's type name for that entity (an entity that already
    // has one of that class keeps the filed one) and adds it to the entity's set. Calls nothing
    // on the component; the manager owns it from now on.
    void addComponent(Component* component, Entity* entity);

    // The entity's component of that class, or null.
    Component* getComponent(std::string_view typeName, Entity* entity) const;
    // The class's components by entity, or null when none was added since the last
    // destroyAllEntities (the map may be empty).
    ComponentMap* getComponentsByType(std::string_view typeName);
    // Every component of the entity, including a second one of a class already filed; null
    // when it has none.
    ComponentSet* getComponentsOfEntity(Entity* entity);

    // The typed lookups find the class's map by name once and keep it until the classes filed
    // change (a class filed for the first time, or every class forgotten); the program asks for
    // components of a few classes many times an update.
    template <class T>
    T* getComponent(Entity* entity) const {
        const ComponentMap* byEntity = typedMap<T>();
        if (!byEntity) return nullptr;
        auto found = byEntity->find(entity);
        return found == byEntity->end() ? nullptr : static_cast<T*>(found->second);
    }
    template <class T>
    ComponentsOf<T> getComponents() {
        return ComponentsOf<T>(typedMap<T>());
    }

    Entity* getEntityById(int id) const;
    Entity* findEntityByName(const std::string& name) const;
    // The world position of the World's player; the origin while the level has no player (or
    // the player has no transform).
    btVector3 getPlayerPosition() const;
    // Sets the active flag of the entity registered under the name; an unknown name does nothing.
    void setActiveByName(const std::string& name, bool active);

    // Deletes the entity and its components, these in the string order of their type names.
    // With children, the entities whose transforms hang below its transform go first, each
    // with its own children.
    void destroyEntity(Entity* entity, bool withChildren);
    // Destroys every entity in id order and forgets every component class; ids keep counting.
    void destroyAllEntities();

    // A listener stays told until it is removed; it must be removed before it goes.
    void addDestroyedEntityListener(DestroyedEntityListener* listener);
    void removeDestroyedEntityListener(DestroyedEntityListener* listener);

private:
    EntityManager() = default;

    void classesChanged();
    // The class's map as of the current classes filed, or null.
    template <class T>
    ComponentMap* typedMap() const {
        struct Kept {
            unsigned classesVersion = 0;
            ComponentMap* map = nullptr;
        };
        static Kept kept;
        if (kept.classesVersion != classesVersion_) {
            auto byType = componentsByType_.find(std::string_view(T::typeName));
            kept.map = byType == componentsByType_.end() ? nullptr : const_cast<ComponentMap*>(&byType->second);
            kept.classesVersion = classesVersion_;
        }
        return kept.map;
    }

    std::map<int, Entity*> entitiesById_;
    std::map<std::string, Entity*, std::less<>> entitiesByName_;
    // The names each entity holds in the name map (more than one when it was renamed and
    // registered again), so that destroying it finds them without walking every name.
    std::map<Entity*, std::vector<std::string>> namesHeld_;
    std::map<std::string, ComponentMap, std::less<>> componentsByType_;
    // Counts the changes to which classes are filed, so that the typed lookups know when the
    // map they keep may be gone or a class they found missing may be there; never 0.
    unsigned classesVersion_ = 1;
    std::map<Entity*, ComponentSet> componentsByEntity_;
    int nextId_ = 0;
    // Once the counter is spent: the ids below the high-water mark that no live entity holds,
    // so that the lowest of them is found without walking the live ones; the mark is one past
    // the highest id held since.
    bool freeIdsKnown_ = false;
    std::set<int> freeIds_;
    int highWaterId_ = idLimit;
    std::vector<DestroyedEntityListener*> destroyedEntityListeners_;
};
