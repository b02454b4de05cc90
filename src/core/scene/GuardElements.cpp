#include "core/scene/GuardElements.h"

#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/scene/SceneTextParsing.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/ai/NavigationManager.h"
#include "gameplay/ai/WaypointGraph.h"

namespace {

std::string text(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

btVector3 point(const std::map<std::string, std::string>& attributes) {
    return btVector3(parseFloat(text(attributes, "pos_x")), parseFloat(text(attributes, "pos_y")),
                     parseFloat(text(attributes, "pos_z")));
}

BehaviourTree* treeOf(Entity* entity) {
    BTComponent* component = entity ? EntityManager::getInstance().getComponent<BTComponent>(entity) : nullptr;
    return component ? component->tree : nullptr;
}

void addBehaviour(Entity* entity, const std::string& type) {
    const int kind = type == "patroller" ? BTComponent::Patrol : type == "gatekeeper" ? BTComponent::Gatekeeper : -1;
    if (!entity || kind == -1) return;
    EntityManager& entities = EntityManager::getInstance();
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
    // Only another gatekeeper can talk with this one.
    if (!partner || partner == entity || !BTGatekeeper::of(partner)) return;
    gatekeeper->setTalkPartner(partner, true, false);
}

}  // namespace

bool readGuardElement(Entity* entity, const std::string& name, const std::map<std::string, std::string>& attributes) {
    if (name == "ai") {
        addBehaviour(entity, text(attributes, "type"));
    } else if (name == "waypoint") {
        if (auto* patrol = dynamic_cast<BTPatrol*>(treeOf(entity))) patrol->addWaypoint(point(attributes));
    } else if (name == "gk_pos") {
        if (auto* gatekeeper = dynamic_cast<BTGatekeeper*>(treeOf(entity))) gatekeeper->setPostPosition(point(attributes));
    } else if (name == "lookAt") {
        if (auto* gatekeeper = dynamic_cast<BTGatekeeper*>(treeOf(entity))) gatekeeper->setLookAtPoint(point(attributes));
    } else if (name == "talk_to") {
        bindPartner(entity, text(attributes, "enemy"));
    } else {
        return false;
    }
    return true;
}

void readSceneNavigation(const std::map<std::string, std::string>& attributes) {
    // A level without a graph of its own must not walk the previous level's.
    WaypointGraph::getInstance().clear();
    auto nav = attributes.find("nav");
    if (nav != attributes.end()) NavigationManager::getInstance().loadFile("data/scenes/" + nav->second);
}
