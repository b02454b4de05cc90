// The sample characters' story and kill actions, each played alone as the game plays a one-shot:
// every action has a pose of its own at its middle (the killer's unlike the victim's, the
// goddess's appearing, giving and vanishing unlike each other), the guard's killing blow is a
// strike on its feet, and the falls end on the ground.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterEntityFixture.h"

namespace {

// The points whose places make a pose: feet, hands, head and hips.
const char* const posePoints[] = {"Bip001 Pelvis", "Bip001 Head",   "Bip001 L Hand",
                                  "Bip001 R Hand", "Bip001 L Foot", "Bip001 R Foot"};

// A pose: each point's height above the character's feet and its place across the ground from
// the hips, so that a pose does not depend on where the action has carried the body.
struct PoseShape {
    std::vector<CalVector> points;
};

float difference(const PoseShape& a, const PoseShape& b) {
    float largest = 0;
    for (size_t i = 0; i < a.points.size(); ++i) {
        CalVector d = a.points[i] - b.points[i];
        largest = std::max(largest, d.length());
    }
    return largest;
}

// How far apart two poses must lie to tell them apart: a forearm's length on a body of 1.8.
constexpr float distinct = 0.25f;

struct Action {
    std::string character;
    std::string name;
};

class SampleActionPoses : public CharacterEntities {
protected:
    // The action played alone from its start (no fades, held at its end), its pose after every
    // `step` seconds up to `until` seconds.
    std::vector<PoseShape> posesOf(const Action& action, float step, float until) {
        AnimationComponent* animation = makeCharacter(action.character, "DEFAULT");
        EXPECT_TRUE(animation->executeAction(action.name, 0.0f, 0.0f, 1.0f, true)) << action.name;
        std::vector<PoseShape> poses;
        for (float t = step; t <= until + 1e-4f; t += step) {
            run(animation, step);
            poses.push_back(shapeOf(animation));
        }
        EntityManager::getInstance().destroyAllEntities();
        return poses;
    }
    PoseShape middleOf(const Action& action) {
        float duration = durationOf(action);
        return posesOf(action, duration / 2, duration / 2).back();
    }
    float durationOf(const Action& action) {
        AnimationComponent* animation = makeCharacter(action.character, "DEFAULT");
        float duration = animation->getAnimationDuration(action.name);
        EntityManager::getInstance().destroyAllEntities();
        return duration;
    }
    PoseShape shapeOf(AnimationComponent* animation) {
        CalSkeleton* skeleton = animation->getCharacter()->getModel()->getSkeleton();
        CalCoreSkeleton* core = animation->getCoreModel()->getCoreSkeleton();
        auto place = [&](const char* bone) { return skeleton->getBone(core->getCoreBoneId(bone))->getTranslationAbsolute(); };
        const CalVector hips = place("Bip001 Pelvis");
        const float feet = transformOf(animation)->getPosition()->y();
        PoseShape shape;
        for (const char* bone : posePoints) {
            CalVector p = place(bone);
            shape.points.push_back(CalVector(p.x - hips.x, p.y - feet, p.z - hips.z));
        }
        return shape;
    }
    static float height(const PoseShape& shape, int point) { return shape.points[size_t(point)].y; }

    // Every pair of the actions differs at its middle.
    void expectPairwiseDistinct(const std::vector<Action>& actions) {
        std::vector<PoseShape> middles;
        for (const Action& action : actions) middles.push_back(middleOf(action));
        for (size_t i = 0; i < actions.size(); ++i)
            for (size_t j = i + 1; j < actions.size(); ++j)
                EXPECT_GT(difference(middles[i], middles[j]), distinct)
                    << actions[i].character << " " << actions[i].name << " and " << actions[j].character << " "
                    << actions[j].name << " look alike at their middle";
    }
    static std::vector<Action> of(const std::string& character, const std::vector<std::string>& names) {
        std::vector<Action> actions;
        for (const std::string& name : names) actions.push_back({character, name});
        return actions;
    }
};

const std::vector<std::string> playerKills = {"kill",         "kill2",    "kill3",      "kill_shadow",
                                              "kill_shadow2", "kill_air", "kill_blend", "kill_panic"};

TEST_F(SampleActionPoses, TheGoddessAppearsGivesAndVanishesEachInAPoseOfHerOwn) {
    expectPairwiseDistinct(of("goddess", {"flying", "appear", "give", "disappear"}));
}

TEST_F(SampleActionPoses, EachOfThePlayersStoryAndKillActionsHasAPoseOfItsOwn) {
    std::vector<std::string> names = playerKills;
    for (const char* story : {"reborn", "recharge", "open", "summon", "dying"}) names.push_back(story);
    expectPairwiseDistinct(of("shadow", names));
}

TEST_F(SampleActionPoses, EachOfTheGuardsDeathsFallsAndBlowHasAPoseOfItsOwn) {
    std::vector<std::string> names = playerKills;
    for (const char* other : {"death2", "fall", "panic", "panic_up"}) names.push_back(other);
    expectPairwiseDistinct(of("xu", names));
    // With the sword in hand the deaths differ from each other all the same.
    std::vector<std::string> armed;
    for (const char* kill : {"kill", "kill2", "kill3", "kill_shadow", "kill_shadow2", "kill_air", "kill_blend"})
        armed.push_back(std::string(kill) + "_sword");
    expectPairwiseDistinct(of("xu", armed));
}

// Killer and victim play the kill of the same name together; the guard's blow plays while the
// player dies; the shadow's companion wraps the victim of a shadow kill.
TEST_F(SampleActionPoses, KillerAndVictimOfEveryKillDifferInPose) {
    std::vector<std::pair<Action, Action>> pairs;
    for (const std::string& kill : playerKills) {
        pairs.push_back({{"shadow", kill}, {"xu", kill}});
        if (kill != "kill_panic") pairs.push_back({{"shadow", kill}, {"xu", kill + "_sword"}});
    }
    pairs.push_back({{"xu", "death2"}, {"shadow", "dying"}});
    for (const char* kill : {"kill_shadow", "kill_shadow2"}) {
        pairs.push_back({{"shadow_snake", kill}, {"xu", kill}});
        pairs.push_back({{"shadow_snake", kill}, {"shadow", kill}});
    }
    pairs.push_back({{"shadow_snake", "kill_shadow"}, {"shadow_snake", "kill_shadow2"}});
    for (const auto& [a, b] : pairs)
        EXPECT_GT(difference(middleOf(a), middleOf(b)), distinct)
            << a.character << " " << a.name << " and " << b.character << " " << b.name << " look alike at their middle";
}

TEST_F(SampleActionPoses, TheGuardsKillingBlowIsAStrikeOnItsFeetAndTheFallsEndOnTheGround) {
    const float standing = height(posesOf({"xu", "idle"}, 0.1f, 0.1f).back(), 0);
    ASSERT_GT(standing, 0.8f);
    const int hips = 0, head = 1, rightHand = 3;

    // The blow: the hips stay up all along (the guard strikes, it does not collapse), the
    // sword hand goes up over the head and comes down in front of the body within half a second.
    const std::vector<PoseShape> blow = posesOf({"xu", "death2"}, 0.05f, 2.0f);
    float lowestHips = standing;
    for (const PoseShape& pose : blow) lowestHips = std::min(lowestHips, height(pose, hips));
    EXPECT_GT(lowestHips, 0.8f * standing) << "death2 brings the hips down";
    size_t raised = blow.size();
    for (size_t i = 0; i < blow.size() && raised == blow.size(); ++i)
        if (height(blow[i], rightHand) > height(blow[i], head)) raised = i;
    ASSERT_LT(raised, blow.size()) << "the sword hand never rises over the head";
    bool struck = false;
    for (size_t i = raised; i < blow.size() && i <= raised + 10; ++i)
        struck = struck || height(blow[i], rightHand) < height(blow[i], hips) + 0.4f;
    EXPECT_TRUE(struck) << "the raised sword hand does not come down within half a second";
    EXPECT_GT(height(blow.back(), hips), 0.8f * standing) << "the blow is held on its feet";

    // The deaths and the player's death end lying: the hips near the ground.
    std::vector<Action> falls = of("xu", playerKills);
    falls.push_back({"shadow", "dying"});
    for (const Action& fall : falls) {
        const float duration = durationOf(fall);
        EXPECT_LT(height(posesOf(fall, duration, duration).back(), hips), 0.4f * standing)
            << fall.character << " " << fall.name << " does not end on the ground";
    }
}

}  // namespace
