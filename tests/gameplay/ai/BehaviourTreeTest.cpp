// How a tick walks a tree: sequences, priorities, random choices, and what action results do.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gameplay/ai/BehaviourTree.h"
#include "platform/clock/Clock.h"

namespace {

// A tree whose actions record their names and answer what the test has set for them.
class RecordingTree : public BehaviourTree {
public:
    RecordingTree() : BehaviourTree(nullptr) {}
    void reset() override {}

    // The returned action looks its answer up when it runs, not when it is made, so a test can
    // change `results` between ticks. A name without an entry answers DONE. The lambda keeps a
    // copy of the name but only a pointer to this tree.
    Action recorder(const std::string& name) {
        return [this, name] {
            ran.push_back(name);
            auto found = results.find(name);
            return found == results.end() ? int(DONE) : found->second;
        };
    }
    // Reading through `operator[]` files a missing name as false, so a condition fails until the
    // test sets its entry in `holds`. Like the results, it is read at the moment the tree asks.
    Condition flag(const std::string& name) {
        return [this, name] { return holds[name]; };
    }
    // The actions run by the next ticks, one list per tick.
    std::vector<std::vector<std::string>> tickTimes(int count) {
        std::vector<std::vector<std::string>> perTick;
        for (int i = 0; i < count; ++i) {
            // Clearing before each tick keeps one tick's actions out of the next one's list. An
            // empty list therefore means that no recorded action ran in that tick.
            ran.clear();
            tick(1.0f / 60.0f);
            perTick.push_back(ran);
        }
        return perTick;
    }

    std::vector<std::string> ran;
    // Plain ints rather than the tree's own result values, so that a test can also answer with a
    // number that is none of them.
    std::map<std::string, int> results;
    std::map<std::string, bool> holds;
};

using Ticks = std::vector<std::vector<std::string>>;

TEST(BehaviourTree, ASequenceRunsOneChildPerTickThenStartsAgainAtTheRoot) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::SEQUENCE);
    // Neither flag is ever set, so both conditions would answer false. Were they asked, the lists
    // below would not show these actions running.
    tree.addChild("root", "first", BTNode::ACTION, tree.flag("first"), tree.recorder("first"));
    tree.addChild("root", "second", BTNode::ACTION, tree.flag("second"), tree.recorder("second"));
    // Children of a sequence are never asked their condition.
    EXPECT_EQ(tree.tickTimes(3), (Ticks{{"first"}, {"second"}, {"first"}}));
    // The third tick has just run "first", so `current` already points to the node the fourth tick
    // would run, while `lastNode` still names the one that ran.
    EXPECT_EQ(tree.current, tree.findNode("second"));
    EXPECT_EQ(tree.lastActionName, "first");
    EXPECT_EQ(tree.lastNode, tree.findNode("first"));
}

TEST(BehaviourTree, ANestedSequenceHandsOnToTheNextChildOfTheSequenceAboveIt) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::SEQUENCE);
    tree.addChild("root", "inner", BTNode::SEQUENCE);
    tree.addChild("inner", "a", BTNode::ACTION, nullptr, tree.recorder("a"));
    tree.addChild("inner", "b", BTNode::ACTION, nullptr, tree.recorder("b"));
    tree.addChild("root", "c", BTNode::ACTION, nullptr, tree.recorder("c"));
    // After "b" the inner sequence has no further child, so the walk goes up and on to "c", the
    // sibling after "inner". With "c" the root's children are used up too, and the fourth tick
    // begins again at "a".
    EXPECT_EQ(tree.tickTimes(4), (Ticks{{"a"}, {"b"}, {"c"}, {"a"}}));
}

TEST(BehaviourTree, ARunningActionRunsAgainWithoutTheConditionsAboveItUntilDone) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::PRIORITY);
    tree.addChild("root", "urgent", BTNode::ACTION, tree.flag("urgent"), tree.recorder("urgent"));
    tree.addChild("root", "patrol", BTNode::ACTION, nullptr, tree.recorder("patrol"));
    tree.results["patrol"] = BehaviourTree::RUNNING;
    EXPECT_EQ(tree.tickTimes(1), (Ticks{{"patrol"}}));
    tree.holds["urgent"] = true;
    EXPECT_EQ(tree.tickTimes(2), (Ticks{{"patrol"}, {"patrol"}})) << "a running action is not interrupted";
    // The new answer is only seen when "patrol" runs once more. The first of the next two ticks is
    // therefore still "patrol", which now finishes, and only the second starts from the root and
    // finds "urgent" holding.
    tree.results["patrol"] = BehaviourTree::DONE;
    EXPECT_EQ(tree.tickTimes(2), (Ticks{{"patrol"}, {"urgent"}}));
}

TEST(BehaviourTree, APriorityTakesTheFirstChildWhoseConditionHoldsAndWaitsWhenNoneDoes) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::PRIORITY);
    tree.addChild("root", "a", BTNode::ACTION, tree.flag("a"), tree.recorder("a"));
    tree.addChild("root", "b", BTNode::ACTION, tree.flag("b"), tree.recorder("b"));
    tree.addChild("root", "c", BTNode::ACTION, tree.flag("c"), tree.recorder("c"));
    EXPECT_EQ(tree.tickTimes(2), (Ticks{{}, {}}));
    EXPECT_EQ(tree.current, nullptr);
    // With both holding, "b" wins because it was added before "c". Since it answers DONE, the next
    // tick chooses afresh from the root, which lets "a" take over as soon as its flag is set.
    tree.holds["b"] = tree.holds["c"] = true;
    EXPECT_EQ(tree.tickTimes(1), (Ticks{{"b"}}));
    tree.holds["a"] = true;
    EXPECT_EQ(tree.tickTimes(1), (Ticks{{"a"}}));
}

TEST(BehaviourTree, AKeepResultLeavesTheResumeNodeTheActionSet) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::PRIORITY);
    // "die" is added only after this action is made, which works because the lookup by name
    // happens when the action runs. The flag of "die" is never set, so a choice from the root
    // would pass it over: it runs in the second tick only because it was set as the resume node,
    // and its RUNNING answer holds it there for the third.
    tree.addChild("root", "work", BTNode::ACTION, nullptr, [&tree] {
        tree.ran.push_back("work");
        tree.setCurrent(tree.findNode("die"));
        return int(BehaviourTree::KEEP);
    });
    tree.addChild("root", "die", BTNode::ACTION, tree.flag("die"), tree.recorder("die"));
    tree.results["die"] = BehaviourTree::RUNNING;
    EXPECT_EQ(tree.tickTimes(3), (Ticks{{"work"}, {"die"}, {"die"}}));
}

TEST(BehaviourTree, ResultsOutsideTheThreeCountAsDone) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::SEQUENCE);
    tree.addChild("root", "odd", BTNode::ACTION, nullptr, tree.recorder("odd"));
    tree.addChild("root", "next", BTNode::ACTION, nullptr, tree.recorder("next"));
    // If 7 were taken as still running, the second tick would show "odd" again instead of "next".
    tree.results["odd"] = 7;
    EXPECT_EQ(tree.tickTimes(2), (Ticks{{"odd"}, {"next"}}));
}

TEST(BehaviourTree, ARandomNodeChoosesTheChildTheSeededGeneratorNames) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::RANDOM);
    const std::vector<std::string> names{"a", "b", "c"};
    for (const std::string& name : names) tree.addChild("root", name, BTNode::ACTION, nullptr, tree.recorder(name));

    // The expected names are drawn first, then the same seed is set again so that the tree meets
    // the same numbers. This matches only while the node takes exactly one number per tick and
    // uses its remainder by 3 as the child's index in the order added; any further draw in between
    // would shift all later choices.
    platform::clock::srand(1234);
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) expected.push_back(names[platform::clock::rand() % 3]);
    platform::clock::srand(1234);
    std::vector<std::string> chosen;
    std::map<std::string, int> counts;
    for (const auto& tickRan : tree.tickTimes(30)) {
        // This must stop the test on failure, because the lines after it read the first element of
        // the list.
        ASSERT_EQ(tickRan.size(), 1u);
        chosen.push_back(tickRan[0]);
        ++counts[tickRan[0]];
    }
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(counts.size(), 3u) << "every child is reached";
}

TEST(BehaviourTree, NamesWithoutBindingsRunAsDoneAndHold) {
    RecordingTree tree;
    tree.createRoot("root", BTNode::PRIORITY);
    tree.addChild("root", "unbound", BTNode::ACTION);
    tree.addChild("root", "other", BTNode::ACTION, nullptr, tree.recorder("other"));
    EXPECT_EQ(tree.execAction("nowhere"), BehaviourTree::DONE);
    EXPECT_TRUE(tree.testCondition("nowhere"));
    // Both ticks stop at "unbound", the first child. Were it passed over, "other" would run and
    // appear in the lists.
    EXPECT_EQ(tree.tickTimes(2), (Ticks{{}, {}})) << "the unbound child holds and finishes at once";
    EXPECT_EQ(tree.lastActionName, "") << "an unbound action is not recorded as run";
    EXPECT_EQ(tree.current, nullptr);
}

TEST(BehaviourTree, BuildersRefuseTakenNamesAndUnknownParentsAndKeepTheFirstBinding) {
    RecordingTree tree;
    BTNode* root = tree.createRoot("root", BTNode::SEQUENCE);
    BTNode* a = tree.addChild("root", "a", BTNode::ACTION, nullptr, tree.recorder("a"));
    BTNode* b = tree.addChild("root", "b", BTNode::ACTION);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(tree.addChild("missing", "c", BTNode::ACTION), nullptr);
    EXPECT_EQ(tree.findNode("c"), nullptr) << "a refused child is not filed";
    // The refused child brings an action of its own, which would record "other". The tick at the
    // end of the test shows that neither this one nor "later" has replaced the first binding of
    // "a".
    EXPECT_EQ(tree.addChild("root", "a", BTNode::ACTION, nullptr, tree.recorder("other")), nullptr);
    EXPECT_EQ(tree.createNode("b"), nullptr);
    EXPECT_EQ(root->children, (std::vector<BTNode*>{a, b}));
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(a->parent, root);
    EXPECT_EQ(root->parent, nullptr);
    tree.registerAction("a", tree.recorder("later"));
    EXPECT_EQ(tree.tickTimes(1), (Ticks{{"a"}}));
}

TEST(BehaviourTree, EmptyTreesAndChildlessBranchesEndTheTick) {
    RecordingTree empty;
    empty.tick(0.0f);
    EXPECT_EQ(empty.current, nullptr);

    // Each type gets a new tree, so no resume node or last action carries over from the type
    // before.
    for (BTNode::Type type : {BTNode::RANDOM, BTNode::SEQUENCE, BTNode::PRIORITY}) {
        RecordingTree tree;
        tree.createRoot("root", type);
        EXPECT_EQ(tree.tickTimes(2), (Ticks{{}, {}})) << "type " << type;
        EXPECT_EQ(tree.current, nullptr);
    }
}

TEST(BehaviourTree, TheLastNodeStaysOnceTheTreeHoldsADeadEnemyNode) {
    RecordingTree tree;
    tree.createRoot("dead_enemy", BTNode::SEQUENCE);
    tree.addChild("dead_enemy", "sink", BTNode::ACTION, nullptr, tree.recorder("sink"));
    tree.tickTimes(1);
    // "sink" is the node whose action ran, yet `lastNode` stays at the root, whereas in an
    // ordinary tree it moves to the node that ran. `lastActionName` is not held back in the same
    // way.
    EXPECT_EQ(tree.lastNode, tree.root);
    EXPECT_EQ(tree.lastActionName, "sink");
}

TEST(BehaviourTree, TheLookPointIsPickedAtOnceThenEveryTwoSeconds) {
    uint32_t now = 100;
    // The timer counts milliseconds and reads `now` by reference, so assigning to `now` is what
    // moves the time on.
    platform::clock::setTimerSource([&now] { return now; });
    RecordingTree tree;
    platform::clock::srand(77);
    // A remainder from 0 to 16 becomes an x from -8 to 8. Both picks are worked out before the
    // seed is set again, and they match only if each pick draws one number and an update that
    // picks nothing draws none.
    const int firstX = platform::clock::rand() % 17 - 8;
    const int secondX = platform::clock::rand() % 17 - 8;
    platform::clock::srand(77);
    tree.updateLookAt();
    EXPECT_EQ(tree.lookPoint.x, float(firstX));
    EXPECT_EQ(tree.lookPoint.y, 1.0f);
    EXPECT_EQ(tree.lookPoint.z, 5.0f);
    now = 2100;
    tree.updateLookAt();
    EXPECT_EQ(tree.lookPoint.x, float(firstX)) << "exactly two seconds is not more than two";
    EXPECT_EQ(tree.lookPointTime, 100.0f);
    // 2101 - 100 = 2001 ms, the first whole millisecond past the two seconds. The pick time then
    // moves to 2101, from which the next wait counts.
    now = 2101;
    tree.updateLookAt();
    EXPECT_EQ(tree.lookPoint.x, float(secondX));
    EXPECT_EQ(tree.lookPointTime, 2101.0f);
    // The installed source refers to the local `now`, so it must be taken out before the test
    // returns. The checks above are all EXPECTs, which carry on after a failure, so this line is
    // still reached when one of them fails.
    platform::clock::setTimerSource(nullptr);
}

}  // namespace
