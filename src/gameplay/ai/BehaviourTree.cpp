/*
 * Nodes, actions and conditions live in three maps joined only by node name, so a binding takes
 * effect when its name matches a node's. A tick starts at current, or at root when current is
 * null, and goes down through the branch nodes to a single action. A running action becomes
 * current and is resumed directly, without asking the conditions above it again; a finished one
 * hands on through climbAfterDone. Each run of a bound action passes through execAction, which
 * also reports the change of action to the animations and voices.
 */
#include "gameplay/ai/BehaviourTree.h"

#include <cfloat>

#include "core/entity/Entity.h"
#include "core/entity/EntityManager.h"
#include "graphics/character/AnimationComponent.h"
#include "platform/clock/Clock.h"

BehaviourTree::BehaviourTree(Entity* owner)
    : owner(owner), lookPoint(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f) {
    if (owner && owner->tag != "GODDESS" && owner->tag != "CINE_SEQ")
        animation = EntityManager::getInstance().getComponent<AnimationComponent>(owner);
}

BehaviourTree::~BehaviourTree() {
    // The map owns the nodes; the parent, child and root pointers only refer to them, so each node
    // is deleted once.
    for (auto& [name, node] : nodes) delete node;
}

BTNode* BehaviourTree::createRoot(const std::string& name, BTNode::Type type, Condition condition,
                                  Action action) {
    BTNode* node = createNode(name);
    if (!node) return nullptr;
    node->setType(type);
    root = node;
    if (condition) registerCondition(name, std::move(condition));
    if (action) registerAction(name, std::move(action));
    current = nullptr;
    lastNode = root;
    return node;
}

BTNode* BehaviourTree::addChild(const std::string& parentName, const std::string& childName,
                                BTNode::Type type, Condition condition, Action action) {
    BTNode* parent = findNode(parentName);
    if (!parent) return nullptr;
    BTNode* child = createNode(childName);
    if (!child) return nullptr;
    parent->addChild(child);
    child->setParent(parent);
    child->setType(type);
    if (condition) registerCondition(childName, std::move(condition));
    if (action) registerAction(childName, std::move(action));
    return child;
}

BTNode* BehaviourTree::createNode(const std::string& name) {
    if (nodes.count(name)) return nullptr;
    BTNode* node = new BTNode(name);
    nodes[name] = node;
    return node;
}

void BehaviourTree::registerAction(const std::string& name, Action action) {
    actions.emplace(name, std::move(action));
}

void BehaviourTree::registerCondition(const std::string& name, Condition condition) {
    conditions.emplace(name, std::move(condition));
}

BTNode* BehaviourTree::findNode(const std::string& name) const {
    auto found = nodes.find(name);
    return found == nodes.end() ? nullptr : found->second;
}

void BehaviourTree::tick(float) {
    BTNode* node = current ? current : root;
    while (node) {
        switch (node->type) {
        case BTNode::RANDOM:
            // A branch node without children has nowhere to go.
            if (node->children.empty()) return;
            // The choice is made afresh whenever the walk passes here; a child that keeps running
            // is resumed through current without another draw.
            node = node->children[platform::clock::rand() % int(node->children.size())];
            break;
        case BTNode::SEQUENCE:
            if (node->children.empty()) return;
            node = node->children.front();
            break;
        case BTNode::PRIORITY: {
            BTNode* chosen = nullptr;
            // Children are asked from first to last, and one without a registered condition counts
            // as willing, so those behind it are not reached.
            for (BTNode* child : node->children)
                if (testCondition(child->name)) {
                    chosen = child;
                    break;
                }
            // Current stays as it was, so the next tick asks again from the same start.
            if (!chosen) return;
            node = chosen;
            break;
        }
        case BTNode::ACTION: {
            const int result = execAction(node->name);
            // KEEP leaves current untouched, so a resume node the action set through setCurrent
            // survives; the other results overwrite it.
            if (result == KEEP) return;
            if (result == RUNNING) {
                current = node;
                return;
            }
            climbAfterDone(node);
            return;
        }
        default:
            return;
        }
    }
}

// With a sequence of A, B and C, finishing B makes C current. Finishing C finds no next sibling,
// so the climb goes on to the sequence itself and asks the same of its parent. Reaching the top
// clears current, and the next tick starts at the root.
void BehaviourTree::climbAfterDone(BTNode* node) {
    while (node->parent) {
        if (node->parent->type == BTNode::SEQUENCE && node->next) {
            current = node->next;
            return;
        }
        node = node->parent;
    }
    current = nullptr;
}

int BehaviourTree::execAction(const std::string& name) {
    auto found = actions.find(name);
    if (found == actions.end()) return DONE;
    const bool animated = animation && animation->enabled;
    if (animated || (owner && owner->tag == "GODDESS")) onActionChange(name, lastActionName);
    // Stored only after onActionChange, which needs the earlier name to tell a change from a
    // repeat.
    lastActionName = name;
    // The action may replace this tree; the tree lives on until the next BTSystem update.
    const int result = found->second();
    // A tree with a "dead_enemy" node keeps the lastNode it had.
    if (!nodes.count("dead_enemy")) lastNode = findNode(name);
    return result;
}

bool BehaviourTree::testCondition(const std::string& name) {
    auto found = conditions.find(name);
    return found == conditions.end() || found->second();
}

void BehaviourTree::updateLookAt() {
    const float now = float(platform::clock::timeGetTime());
    // FLT_MAX in x marks that no point has been picked yet; the times are in milliseconds.
    if (now - lookPointTime > 2000.0f || lookPoint.x == FLT_MAX) {
        pickRandomLookPoint();
        lookPointTime = now;
    }
    if (animation) animation->blendLookAtLocal(btVector3(lookPoint.x, lookPoint.y, lookPoint.z), 1.0f / 60.0f);
}

void BehaviourTree::pickRandomLookPoint() {
    // For a non-negative draw x is a whole number from -8 to 8: 0 gives -8, 16 gives 8.
    lookPoint.x = float(platform::clock::rand() % 17 - 8);
    lookPoint.y = 1.0f;
    lookPoint.z = 5.0f;
}
