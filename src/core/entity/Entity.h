#pragma once
// Everything in a level is an entity: a plain record with an id, a name, a tag and an active
// flag. Behaviour and data hang off it as components, owned by EntityManager.
#include <string>

class Entity {
public:
    // Name "no name", tag "DEFAULT", active.
    explicit Entity(int id);

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Unique among live entities.
    int id;
    // Found through EntityManager::findEntityByName only once registered under it.
    std::string name = "no name";
    // The kind of entity: "PLAYER", "ENEMY", "CROW", "TRIGGER", "LIGHT", ...
    std::string tag = "DEFAULT";
    // Inactive entities are skipped by the systems that update and draw.
    bool active = true;
};
