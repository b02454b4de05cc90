#include "gameplay/ai/BTComponent.h"

#include "core/DebugOutput.h"
#include "core/entity/Entity.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/BehaviourTree.h"

BTComponent::BTComponent(Entity* owner, int kind) : Component(owner), kind(kind) {
    if (kind == Gatekeeper || kind == Patrol) {
        // A guard walks and looks through its transform; without one it gets no tree.
        if (!EntityManager::getInstance().getComponent<TransformComponent>(owner)) {
            debugPrintf("guard %s has no transform; it gets no behaviour\n", owner->name.c_str());
            return;
        }
        if (kind == Gatekeeper) tree = new BTGatekeeper(owner);
        else tree = new BTPatrol(owner);
    }
    // The crow's and the goddess's trees are built here as their kinds land.
}

BTComponent::~BTComponent() { delete tree; }

void BTComponent::update(float seconds) {
    if (tree) tree->tick(seconds);
}

void BTComponent::reset() {
    if (!tree) return;
    if (kind == Gatekeeper || kind == Patrol) {
        tree->setCurrent(nullptr);
        tree->reset();
    } else if (kind == Crow) {
        tree->reset();
    }
}

void BTComponent::replaceTree(BehaviourTree* newTree) {
    // Installing the tree already owned keeps it: queueing it would delete the tree in use.
    if (newTree == tree) return;
    BTSystem& system = BTSystem::getInstance();
    if (tree) system.queueTreeDeletion(tree);
    // A tree replaced earlier and installed again (A, B, then A) would be deleted at the next
    // update while it runs.
    if (newTree) system.cancelTreeDeletion(newTree);
    tree = newTree;
}

void BTComponent::renderDebug() {
    if (tree) tree->renderDebug();
}
