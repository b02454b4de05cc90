#include "gameplay/ai/BTComponent.h"

#include "gameplay/ai/BTCrow.h"
#include "gameplay/ai/BTGoddess.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/BehaviourTree.h"

BTComponent::BTComponent(Entity* owner, int kind) : Component(owner), kind(kind) {
    // The guards' trees are built here as their kinds land.
    if (kind == Crow) tree = new BTCrow(owner);
    else if (kind == Goddess) tree = new BTGoddess(owner);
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
    if (tree) BTSystem::getInstance().queueTreeDeletion(tree);
    tree = newTree;
}

void BTComponent::renderDebug() {
    if (tree) tree->renderDebug();
}
