#pragma once
// One named node of a behaviour tree. Its action and condition are bound in the tree under the
// node's name; the node itself only knows its kind and its place among its siblings.
#include <string>
#include <vector>

class BTNode {
public:
    enum Type { RANDOM = 0, SEQUENCE = 1, PRIORITY = 2, ACTION = 3 };

    explicit BTNode(std::string name) : name(std::move(name)) {}

    // Appends the child; the former last child's next sibling becomes it.
    void addChild(BTNode* child);
    void setType(Type newType) { type = newType; }
    void setParent(BTNode* newParent) { parent = newParent; }

    std::string name;
    Type type = ACTION;
    std::vector<BTNode*> children;
    BTNode* parent = nullptr;
    BTNode* next = nullptr;
};
