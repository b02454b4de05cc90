#pragma once
// The behaviour-tree engine and the base of every tree kind. A tree kind builds its nodes in its
// constructor and binds its member functions to node names as actions (what a leaf does) and
// conditions (whether a priority node may choose the child). A tick walks down from the resume
// node to one action; the action's result says where the next tick starts.
#include <functional>
#include <map>
#include <string>

#include "gameplay/ai/BTNode.h"
#include "platform/math/Vectors.h"

class AnimationComponent;
class Entity;

class BehaviourTree {
public:
    // Action results; any other value counts as DONE.
    enum Result { RUNNING = 0, DONE = 1, KEEP = 2 };

    using Action = std::function<int()>;
    using Condition = std::function<bool()>;

    // The owner's animation component is looked up here, but not for the goddess's tree entity
    // or a cinematic sequence, which have none of their own.
    explicit BehaviourTree(Entity* owner);
    virtual ~BehaviourTree();

    BehaviourTree(const BehaviourTree&) = delete;
    BehaviourTree& operator=(const BehaviourTree&) = delete;

    virtual void unusedHook(int) {}
    virtual void renderDebug() {}
    // Puts the tree kind's own state back to its start.
    virtual void reset() = 0;

    // The root; the resume node is cleared and the last node becomes the root. Empty bindings
    // are not registered. Null when the name is taken.
    BTNode* createRoot(const std::string& name, BTNode::Type type, Condition condition = nullptr,
                       Action action = nullptr);
    // A child appended under the named parent. Null, changing nothing, when the parent is not in
    // the tree or the child's name is.
    BTNode* addChild(const std::string& parentName, const std::string& childName, BTNode::Type type,
                     Condition condition = nullptr, Action action = nullptr);
    // A new node filed under its name; null when the name is taken.
    BTNode* createNode(const std::string& name);
    // The first binding under a name stays.
    void registerAction(const std::string& name, Action action);
    void registerCondition(const std::string& name, Condition condition);
    BTNode* findNode(const std::string& name) const;

    // One step of the tree; the seconds are not used.
    void tick(float seconds);
    int execAction(const std::string& name);
    bool testCondition(const std::string& name);
    void setCurrent(BTNode* node) { current = node; }

    // The guards' head looks at a point chosen anew every two seconds.
    void updateLookAt();
    void pickRandomLookPoint();
    // Animations and voice lines when the action run changes.
    void onActionChange(const std::string& newAction, const std::string& previousAction);

    // The shared leaf of nodes whose work is done by the action change or by nothing.
    int succeed() { return DONE; }

    std::map<std::string, BTNode*> nodes;
    std::map<std::string, Action> actions;
    std::map<std::string, Condition> conditions;
    BTNode* root = nullptr;
    BTNode* current = nullptr;
    Entity* owner;
    AnimationComponent* animation = nullptr;
    BTNode* lastNode = nullptr;
    std::string lastActionName;
    Vector4 lookPoint;
    float lookPointTime = 0.0f;
    std::string deathAnimation;

protected:
    // A member function of the tree kind bound to this tree, as an action or a condition.
    template <class Tree>
    Action action(int (Tree::*member)()) {
        return [this, member] { return (static_cast<Tree*>(this)->*member)(); };
    }
    template <class Tree>
    Condition condition(bool (Tree::*member)()) {
        return [this, member] { return (static_cast<Tree*>(this)->*member)(); };
    }

    // A guard's voice line: prefix + the guard's voice variant, said at its place.
    void playVoiceLine(const std::string& prefix);

    // The goddess's tree plays her animations on these two entities: her model and her crow form.
    Entity* goddessModel = nullptr;
    Entity* goddessCrowForm = nullptr;

private:
    void onCrowActionChange(const std::string& newAction);
    void onGoddessActionChange(const std::string& newAction);
    void onEnemyActionChange(const std::string& newAction, const std::string& previousAction);
    // Where a finished action hands on: the next child of a sequence above it, or the root.
    void climbAfterDone(BTNode* node);
};
