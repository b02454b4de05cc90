// A change of action starts the character's cycles, one-shots and voice lines by name, on the
// sample characters.
#include <gtest/gtest.h>

#include <cal3d/model.h>

#include <set>
#include <string>

#include "core/sound/SoundInstance.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BehaviourTree.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterEntityFixture.h"
#include "platform/clock/Clock.h"

namespace {

// Every node name the engine animates, each bound to the shared leaf.
class ShowingTree : public BehaviourTree {
public:
    // Both goddess entities default to null, so the guard and crow tests pass just the owner. The
    // base constructor receives that owner, and the tests then read the tree's animation field for
    // it.
    explicit ShowingTree(Entity* owner, Entity* goddess = nullptr, Entity* crowForm = nullptr)
        : BehaviourTree(owner) {
        goddessModel = goddess;
        goddessCrowForm = crowForm;
        // The tests call execAction by name on this tree and never tick it, so the order of the
        // children under the sequence plays no part.
        createRoot("root", BTNode::SEQUENCE);
        for (const char* name : {"goToSoundSource", "stopTracking", "goToGKPlace", "lookAtGK", "goToFirstWP",
                                 "goToCurrentWP", "idle", "lookForPlayer", "attack", "lookToAlly", "goWithAlly",
                                 "goToCorpse", "idle2", "talkLeft", "talkRight", "chasePlayer", "chasePlayer2",
                                 "trackNextPoint", "appear", "flyToPlace", "beBorn", "givePowers", "dissappear",
                                 "poof"})
            addChild("root", name, BTNode::ACTION, nullptr, action(&ShowingTree::succeed));
    }
    void reset() override {}
};

// The names come back as a set, so a cycle listed twice counts once, while an extra cycle still
// fails an exact comparison.
std::set<std::string> cyclesOf(AnimationComponent* animation) {
    std::set<std::string> names;
    for (CalAnimationCycle* cycle : animation->getCharacter()->getMixer()->getAnimationCycle())
        names.insert(cycle->getCoreAnimation()->getName());
    return names;
}

std::set<std::string> actionsOf(AnimationComponent* animation) {
    std::set<std::string> names;
    for (CalAnimationAction* action : animation->getCharacter()->getMixer()->getAnimationActionList())
        names.insert(action->getCoreAnimation()->getName());
    return names;
}

// The file last played under the entity's name, forgotten once read.
std::string takeVoice(const std::string& name) {
    // An entity that has not spoken may have no record; that gives the same empty string as a
    // record already read, so callers need not tell the two apart.
    SoundInstance* record = SoundSystem::getInstance().findSoundInstance(name);
    if (!record) return "";
    std::string file = record->file;
    // This clears the sound system's own record through the pointer. Without it a silent action
    // would still report the line of an earlier one: "stopTracking" would read back what
    // "goToSoundSource" had played.
    record->file.clear();
    return file;
}

class ActionChangeAnimation : public CharacterEntities {
protected:
    // Fades everything out over zero seconds, then steps the animation by 0.1 s so the mixer can
    // drop what has faded. Tests call it between actions, because a leftover cycle or one-shot
    // would spoil the next exact comparison.
    void clearCycles(AnimationComponent* animation) {
        animation->clearAllCycles(0.0f);
        animation->fadeOutAllActions(0.0f);
        animation->updateAnimation(0.1f, false);
    }
};

TEST_F(ActionChangeAnimation, AGuardsActionsStartTheirCyclesAndVoiceLines) {
    struct Case {
        // A '|' in cycle or voice separates two outcomes: the left one for an odd draw, the right
        // one for an even draw. An empty voice means that no line may be played.
        std::string action, previous, cycle, voice;
    };
    // The voice lines and cycles chosen by a coin flip depend on the seeded generator.
    const Case cases[] = {
        {"goToSoundSource", "", "caution", "what_|heard_"},
        {"stopTracking", "", "idle_caution", ""},
        {"goToGKPlace", "", "walk", ""},
        {"lookAtGK", "", "idle", ""},
        {"goToFirstWP", "", "walk", ""},
        {"goToCurrentWP", "idle", "walk", ""},
        {"idle", "goToCurrentWP", "idle_walk", ""},
        {"idle", "attack", "idle_guard|idle", ""},
        {"lookForPlayer", "", "idle", ""},
        {"attack", "", "idle_fight", ""},
        {"lookToAlly", "", "idle", ""},
        {"goWithAlly", "", "caution", ""},
        {"goToCorpse", "", "caution", "body_"},
        {"idle2", "", "idle2", ""},
        {"talkLeft", "", "talk_left", ""},
        {"talkRight", "", "talk_right", ""},
        {"chasePlayer", "idle", "run", "there_|get_"},
        {"chasePlayer2", "idle", "run", "there_|get_"},
        {"chasePlayer", "trackNextPoint", "run", ""},
    };
    AnimationComponent* guard = makeCharacter("xu", "ENEMY", "guard7");
    ShowingTree tree(guard->owner);
    ASSERT_EQ(tree.animation, guard);
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        for (const Case& c : cases) {
            clearCycles(guard);
            ASSERT_TRUE(cyclesOf(guard).empty());
            // The previous action is set by hand because it changes the outcome: "idle" gives
            // idle_walk after "goToCurrentWP" but idle_guard or idle after "attack", and
            // "chasePlayer" is silent after "trackNextPoint".
            tree.lastActionName = c.previous;
            platform::clock::srand(seed);
            const bool odd = platform::clock::rand() % 2 == 1;
            // Seeding again rewinds the generator, so the first draw inside execAction is the
            // number just tested for oddness. Without this line the action would use the second
            // draw and the expected choice could differ.
            platform::clock::srand(seed);
            tree.execAction(c.action);
            std::string cycle = c.cycle, voice = c.voice;
            for (std::string* choice : {&cycle, &voice}) {
                const size_t bar = choice->find('|');
                // For "what_|heard_" the bar is at index 5: an odd draw keeps "what_", an even one
                // keeps "heard_" from index 6. Strings without a bar stay whole.
                if (bar != std::string::npos) *choice = odd ? choice->substr(0, bar) : choice->substr(bar + 1);
            }
            EXPECT_EQ(cyclesOf(guard), std::set<std::string>{cycle}) << c.action << " after " << c.previous;
            // The table holds just the prefix; "what_" becomes data/sfx/voices/what_1.mp3. The
            // read also empties the record for the next row.
            EXPECT_EQ(takeVoice("guard7"), voice.empty() ? "" : "data/sfx/voices/" + voice + "1.mp3")
                << c.action << " after " << c.previous;
        }
    }
}

TEST_F(ActionChangeAnimation, TheSecondModelSpeaksItsOwnVoiceLines) {
    AnimationComponent* guard = makeCharacter("xu_shield", "ENEMY", "shield");
    ShowingTree tree(guard->owner);
    tree.execAction("goToCorpse");
    // The same action on the "xu" model plays body_1.mp3, so the number in the file name follows
    // the model.
    EXPECT_EQ(takeVoice("shield"), "data/sfx/voices/body_2.mp3");
}

TEST_F(ActionChangeAnimation, AnActionRunningOnConsecutiveTicksShowsAndSpeaksOnce) {
    AnimationComponent* guard = makeCharacter("xu", "ENEMY", "searcher");
    struct SearchingTree : BehaviourTree {
        explicit SearchingTree(Entity* owner) : BehaviourTree(owner) {
            // The root is itself the action, and its name is what selects the cycle and the voice
            // line. Returning RUNNING keeps the same action going from tick to tick.
            createRoot("goToCorpse", BTNode::ACTION, nullptr, [] { return int(RUNNING); });
        }
        void reset() override {}
    } tree(guard->owner);
    tree.tick(0.0f);
    EXPECT_EQ(takeVoice("searcher"), "data/sfx/voices/body_1.mp3");
    EXPECT_EQ(cyclesOf(guard), std::set<std::string>{"caution"});
    // Removing the cycle makes a restart visible: had it been left playing, the set would hold
    // "caution" whether or not later ticks started it again.
    clearCycles(guard);
    for (int i = 0; i < 3; ++i) tree.tick(0.0f);
    EXPECT_EQ(takeVoice("searcher"), "");
    EXPECT_TRUE(cyclesOf(guard).empty()) << "the cycle is not started again";
}

TEST_F(ActionChangeAnimation, ADisabledAnimationShowsNothing) {
    AnimationComponent* guard = makeCharacter("xu", "ENEMY", "still");
    ShowingTree tree(guard->owner);
    guard->enabled = false;
    tree.execAction("attack");
    EXPECT_TRUE(cyclesOf(guard).empty());
    // The action is still recorded as the last one although nothing was shown, so the next change
    // is judged against it.
    EXPECT_EQ(tree.lastActionName, "attack");
}

TEST_F(ActionChangeAnimation, TheCrowFliesOnlyForItsTwoActions) {
    AnimationComponent* crow = makeCharacter("raven", "CROW", "crow");
    ShowingTree tree(crow->owner);
    tree.execAction("appear");
    EXPECT_EQ(cyclesOf(crow), std::set<std::string>{"idle_fly"});
    clearCycles(crow);
    // For a guard these two actions start idle_fight and caution, and the second one also speaks;
    // for the crow neither may leave a trace.
    tree.execAction("attack");
    tree.execAction("goToCorpse");
    EXPECT_TRUE(cyclesOf(crow).empty());
    EXPECT_EQ(takeVoice("crow"), "") << "the crow has no voice lines";
    tree.execAction("trackNextPoint");
    EXPECT_EQ(cyclesOf(crow), std::set<std::string>{"fly"});
}

TEST_F(ActionChangeAnimation, TheGoddessPlaysHerOneShotsOnHerModelAndHerCrowForm) {
    AnimationComponent* goddess = makeCharacter("goddess", "DEFAULT", "goddess_model");
    AnimationComponent* crowForm = makeCharacter("raven", "DEFAULT", "goddess_crow");
    EntityManager& entities = EntityManager::getInstance();
    Entity* treeEntity = entities.createEntity();
    treeEntity->tag = "GODDESS";
    ShowingTree tree(treeEntity, goddess->owner, crowForm->owner);
    // The tree's own entity has no animation component, so whatever plays below must go through
    // the two entities handed to the constructor.
    EXPECT_EQ(tree.animation, nullptr);
    clearCycles(crowForm);
    // The crow form starts with idle at full weight, so the test can see that cycle being faded
    // out when the flight begins.
    crowForm->blendCycle("idle", 1.0f, 0.0f);

    tree.execAction("flyToPlace");
    EXPECT_EQ(actionsOf(crowForm), std::set<std::string>{"reborn"});
    // Right after the action both cycles are in the mixer, idle on its way out and idle_fly coming
    // in; two seconds later just the second remains.
    EXPECT_EQ(cyclesOf(crowForm), (std::set<std::string>{"idle", "idle_fly"}));
    run(crowForm, 2.0f);
    EXPECT_EQ(cyclesOf(crowForm), std::set<std::string>{"idle_fly"}) << "the idle cycle has faded out";
    EXPECT_TRUE(actionsOf(goddess).empty());
    const std::pair<const char*, const char*> oneShots[] = {
        {"beBorn", "appear"}, {"givePowers", "give"}, {"dissappear", "disappear"}, {"appear", "appear"}, {"poof", "disappear"}};
    for (auto [actionName, oneShot] : oneShots) {
        // Clearing also fades out one-shots. Otherwise "appear" from "beBorn" could still be
        // listed when "givePowers" is checked for "give" alone.
        clearCycles(goddess);
        tree.execAction(actionName);
        EXPECT_EQ(actionsOf(goddess), std::set<std::string>{oneShot}) << actionName;
    }
}

}  // namespace
