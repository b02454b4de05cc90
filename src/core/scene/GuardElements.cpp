/*
 * Gives guards their behaviour from level elements and loads the scene's navigation file. An "ai"
 * element puts a BTComponent on the entity; the elements for waypoints, post, look direction and
 * talk partner then fetch its tree and act only if it is of the matching class, so "ai" has to
 * come before them. Problems in the level's data are passed to reportLevelDamage.
 */
#include "core/scene/GuardElements.h"

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/scene/LevelAttributeNumbers.h"
#include "core/scene/LevelDamage.h"
#include "core/scene/TSceneManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/ai/NavigationManager.h"
#include "gameplay/ai/WaypointGraph.h"

namespace {

// A missing attribute and an empty one look alike to the callers: both leave "ai" without effect
// and make "talk_to" report that no enemy is named.
std::string text(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

void report(const std::string& element, const std::string& what) {
    reportLevelDamage(*TSceneManager::getInstance(), element, what);
}

// The point of a "waypoint", "gk_pos" or "lookAt". What is wrong with its numbers is reported once
// for the element; a coordinate that is not finite reads as 0, as a missing one does (which is
// reported too).
btVector3 point(const std::string& element, const std::map<std::string, std::string>& attributes) {
    LevelAttributeNumbers numbers(attributes);
    const float x = numbers.number("pos_x", true);
    const float y = numbers.number("pos_y", true);
    const float z = numbers.number("pos_z", true);
    if (numbers.anyProblem()) report(element, numbers.problems());
    return btVector3(x, y, z);
}

// Null stands for no entity, no component or no tree; a dynamic_cast of null is null again, so
// callers need a single test.
BehaviourTree* treeOf(Entity* entity) {
    BTComponent* component = entity ? EntityManager::getInstance().getComponent<BTComponent>(entity) : nullptr;
    return component ? component->tree : nullptr;
}

void addBehaviour(Entity* entity, const std::string& type) {
    const int kind = type == "patroller" ? BTComponent::Patrol : type == "gatekeeper" ? BTComponent::Gatekeeper : -1;
    if (!entity || kind == -1) return;
    EntityManager& entities = EntityManager::getInstance();
    // A second "ai" is refused, so waypoints or a post already given stay with the tree in use.
    if (entities.getComponent<BTComponent>(entity)) {
        debugPrintf("ai of %s: the entity has its behaviour already; this one is left out\n", entity->name.c_str());
        return;
    }
    entities.addComponent(new BTComponent(entity, kind), entity);
}

void bindPartner(Entity* entity, const std::string& partnerName) {
    BTGatekeeper* gatekeeper = dynamic_cast<BTGatekeeper*>(treeOf(entity));
    if (!gatekeeper) return;
    Entity* partner = EntityManager::getInstance().findEntityByName(partnerName);
    // Only another gatekeeper, placed earlier in the file, can talk with this one.
    const std::string guard = "\"" + entity->name + "\"";
    // The order decides the message. An empty name is tested before the failed lookup, and the
    // entity itself before the gatekeeper test, which it would pass.
    if (partnerName.empty())
        report("talk_to", "names no \"enemy\"; " + guard + " talks with nobody");
    else if (!partner)
        report("talk_to", "no entity before it is named \"" + partnerName + "\"; " + guard + " talks with nobody");
    else if (partner == entity)
        report("talk_to", guard + " names itself; it talks with nobody");
    else if (!BTGatekeeper::of(partner))
        report("talk_to", "\"" + partnerName + "\" is no gatekeeper; " + guard + " talks with nobody");
    else
        gatekeeper->setTalkPartner(partner, true, false);
}

}  // namespace

bool readGuardElement(Entity* entity, const std::string& name, const std::map<std::string, std::string>& attributes) {
    if (name == "ai") {
        addBehaviour(entity, text(attributes, "type"));
    } else if (name == "waypoint") {
        // The point is read only once a patrol is found, so bad numbers on an entity without one
        // are not reported. The gatekeeper branches work the same way.
        if (auto* patrol = dynamic_cast<BTPatrol*>(treeOf(entity))) patrol->addWaypoint(point(name, attributes));
    } else if (name == "gk_pos") {
        if (auto* gatekeeper = dynamic_cast<BTGatekeeper*>(treeOf(entity)))
            gatekeeper->setPostPosition(point(name, attributes));
    } else if (name == "lookAt") {
        if (auto* gatekeeper = dynamic_cast<BTGatekeeper*>(treeOf(entity)))
            gatekeeper->setLookAtPoint(point(name, attributes));
    } else if (name == "talk_to") {
        bindPartner(entity, text(attributes, "enemy"));
    } else {
        // False means the name is none of these elements; a known name returns true even when it
        // had no effect on the entity.
        return false;
    }
    return true;
}

// Meant for the end of the object, as waypoints may still follow before that. A patrol can only be
// found through an entity, so the name is read without a null test.
void checkGuardAtObjectEnd(Entity* entity) {
    auto* patrol = dynamic_cast<BTPatrol*>(treeOf(entity));
    if (patrol && patrol->waypoints.empty())
        report("obj", "patroller \"" + entity->name + "\" has no waypoints; it stands idle where it is placed");
}

void readSceneNavigation(const std::map<std::string, std::string>& attributes) {
    // A level without a graph of its own must not walk the previous level's.
    WaypointGraph::getInstance().clear();
    auto nav = attributes.find("nav");
    if (nav == attributes.end()) {
        report("scene", "names no navigation file (\"nav\"); the level has no waypoint graph");
        return;
    }
    // The attribute is relative to the scenes folder: nav="a.xml" loads "data/scenes/a.xml".
    NavigationManager::getInstance().loadFile("data/scenes/" + nav->second);
}
