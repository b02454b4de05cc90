/*
 * Appends a child and links it to its former last sibling; its parent pointer stays untouched.
 */
#include "gameplay/ai/BTNode.h"

void BTNode::addChild(BTNode* child) {
    if (!children.empty()) children.back()->next = child;
    children.push_back(child);
    child->next = nullptr;
}
