// The goddess through the World's update, asked as the cinematic sequences ask her: born from
// her bird form, giving the powers, changing place to the player's named points, turning to
// the player or a point, vanishing; each request with its animation, move and effect in order.
// Also a goddess without her places, and the sample cemetery's goddess.
#include <cal3d/coreanimation.h>
#include <cal3d/model.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/script/TriggerComponent.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGoddess.h"
#include "gameplay/ai/StoryWorld.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/fx/ParticleEffectComponent.h"

namespace {

// Her bird form in front of the player, facing away from it.
const char* const birdForm = R"(  <obj><name>goddess_crow</name><transform>-1 0 0 0 1 0 0 0 -1 -1 0 6</transform>
    <model><character>raven</character>
      <mat><material_name>tech_crow</material_name><diffuse>hardcoded/raven_i</diffuse></mat></model></obj>
)";

// Her two places among the player's named points, as the level names them.
const char* const places = R"(  <respawn id="g001" transform="1 0 0 0 1 0 0 0 1 3 0 2"/>
  <respawn id="g002" transform="1 0 0 0 1 0 0 0 1 3 0 -6"/>
)";

class GoddessRequests : public StoryWorld {
protected:
    // The cemetery without its opening, where the World makes the goddess.
    void enterCemetery(bool withPlaces = true) {
        enter("cementerio_0", playerLevel(std::string(birdForm) + (withPlaces ? places : "")));
        goddess = named("goddess");
        bird = named("goddess_crow");
        auto* component = EntityManager::getInstance().getComponent<BTComponent>(named("goddess_bt"));
        tree = component ? static_cast<BTGoddess*>(component->tree) : nullptr;
        ASSERT_TRUE(goddess && bird && tree);
    }
    // The named point of the player's, null when the level does not name it.
    const Matrix* levelPlaces(const char* name) {
        auto* points = EntityManager::getInstance().getComponent<PlayerControllerComponent>(world().player);
        return points ? points->getNamedPoint(name) : nullptr;
    }
    AnimationComponent* animationOf(Entity* entity) {
        return EntityManager::getInstance().getComponent<AnimationComponent>(entity);
    }
    std::set<std::string> actionsOf(Entity* entity) {
        std::set<std::string> names;
        for (CalAnimationAction* action : animationOf(entity)->getCharacter()->getMixer()->getAnimationActionList())
            names.insert(action->getCoreAnimation()->getName());
        return names;
    }
    std::set<std::string> cyclesOf(Entity* entity) {
        std::set<std::string> names;
        for (CalAnimationCycle* cycle : animationOf(entity)->getCharacter()->getMixer()->getAnimationCycle())
            names.insert(cycle->getCoreAnimation()->getName());
        return names;
    }
    // One update, noting the goddess's glows it made: a glow out of the camera's sight may be
    // gone again after the next update, so each is taken in the update that makes it.
    void update(uint32_t ms = 17) {
        StoryWorld::update(ms);
        std::set<Entity*> now;
        for (auto [entity, effect] : EntityManager::getInstance().getComponents<ParticleEffectComponent>()) {
            if (effect->kind != 12) continue;
            now.insert(entity);
            if (!lastGlows.count(entity)) glowsMade.push_back(positionOf(entity));
        }
        lastGlows = now;
    }
    // The places of the goddess's glows made since the last call.
    std::vector<btVector3> newGlows() {
        std::vector<btVector3> places;
        places.swap(glowsMade);
        return places;
    }
    // Updates while the tree's last action stays `action`; how many it took.
    int updatesWhile(const std::string& action, int limit = 1000) {
        int updates = 0;
        while (tree->lastActionName == action && updates < limit) {
            update();
            ++updates;
        }
        return updates;
    }
    float facingTo(const btVector3& direction) {
        btVector3 front;
        transformOf(goddess)->getFrontFlipX(front);
        front.setY(0);
        btVector3 flat(direction.x(), 0, direction.z());
        return front.normalized().dot(flat.normalized());
    }
    void beBorn() {
        update();
        tree->requestBirth();
        update();
        updatesWhile("flyToPlace");
        ASSERT_EQ(tree->lastActionName, "beBorn");
        newGlows();
    }

    Entity* goddess = nullptr;
    Entity* bird = nullptr;
    BTGoddess* tree = nullptr;
    std::set<Entity*> lastGlows;
    std::vector<btVector3> glowsMade;
};

TEST_F(GoddessRequests, EachRequestGivesItsAnimationMoveAndEffectInOrder) {
    enterCemetery();
    // Waiting: the bird, raised 0.8 above her place, idles; she hovers, not yet there.
    EXPECT_TRUE(near(positionOf(bird), btVector3(-1, 0.8f, 6)));
    EXPECT_TRUE(bird->active);
    EXPECT_FALSE(goddess->active);
    EXPECT_TRUE(cyclesOf(bird).count("idle"));
    EXPECT_EQ(cyclesOf(goddess), std::set<std::string>{"flying"});
    update();
    EXPECT_EQ(tree->lastActionName, "idleCrow");

    // Born: the bird circles and lands for five seconds, then she stands where it landed.
    tree->requestBirth();
    update();
    EXPECT_EQ(tree->lastActionName, "flyToPlace");
    EXPECT_EQ(actionsOf(bird), std::set<std::string>{"reborn"});
    EXPECT_TRUE(cyclesOf(bird).count("idle_fly"));
    const int flight = updatesWhile("flyToPlace");
    EXPECT_GE(flight, 290);
    EXPECT_LE(flight, 310);
    EXPECT_EQ(tree->lastActionName, "beBorn");
    EXPECT_FALSE(bird->active);
    EXPECT_TRUE(goddess->active);
    const btVector3 landed = positionOf(bird);
    EXPECT_GT((landed - btVector3(-1, 0.8f, 6)).length(), 0.5f) << "the bird glided on";
    EXPECT_TRUE(near(positionOf(goddess), landed - btVector3(0, 0.8f, 0)));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(transformOf(goddess)->local->m[row][column], transformOf(bird)->local->m[row][column]);
    std::vector<btVector3> glows = newGlows();
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_TRUE(near(glows[0], positionOf(goddess)));
    EXPECT_EQ(actionsOf(goddess), std::set<std::string>{"appear"});
    EXPECT_TRUE(tree->isTeaching);

    // Teaching, she turns toward the player behind her, 0.03 a tick.
    const btVector3 toPlayer = positionOf(world().player) - positionOf(goddess);
    const float before = facingTo(toPlayer);
    update();
    EXPECT_EQ(tree->lastActionName, "idleGoddess");
    update();
    EXPECT_NEAR(std::acos(std::min(1.0f, facingTo(toPlayer))), std::acos(before) - 0.06f, 1e-3f);

    // The powers: "give" once, the request used up.
    tree->requestGivePowers();
    update();
    EXPECT_EQ(tree->lastActionName, "givePowers");
    EXPECT_TRUE(actionsOf(goddess).count("give"));
    EXPECT_FALSE(tree->givePowersRequested);
    update();
    EXPECT_EQ(tree->lastActionName, "idleGoddess");

    // Two changes of place: she vanishes where she stands, then shows at "g001", then "g002".
    for (const Matrix* place : {levelPlaces("g001"), levelPlaces("g002")}) {
        ASSERT_NE(place, nullptr);
        tree->requestChangePlace();
        const btVector3 from = positionOf(goddess);
        update();
        EXPECT_EQ(tree->lastActionName, "dissappear");
        EXPECT_TRUE(actionsOf(goddess).count("disappear"));
        const int vanishing = updatesWhile("dissappear");
        EXPECT_GE(vanishing, 100) << "the two seconds of her vanishing";
        EXPECT_LE(vanishing, 140);
        glows = newGlows();
        ASSERT_EQ(glows.size(), 1u);
        EXPECT_TRUE(near(glows[0], from));
        EXPECT_EQ(tree->lastActionName, "appear");
        EXPECT_EQ(0, std::memcmp(transformOf(goddess)->local, place, sizeof(Matrix)));
        EXPECT_TRUE(actionsOf(goddess).count("appear"));
        update();
        EXPECT_EQ(tree->lastActionName, "idleGoddess");
    }
    // A third: no place left, the request is used up and she stays.
    tree->requestChangePlace();
    const btVector3 settled = positionOf(goddess);
    update();
    EXPECT_EQ(tree->lastActionName, "idleGoddess");
    EXPECT_FALSE(tree->changePlaceRequested);
    EXPECT_TRUE(near(positionOf(goddess), settled, 0.0f));

    // Shown a point, she turns toward it about the vertical; a point straight above her changes
    // nothing.
    const btVector3 guard(-5, 1, -6);
    tree->setLookAtPoint(guard);
    const btVector3 look = tree->lookDirection;
    EXPECT_NEAR(look.length(), 1.0f, 1e-6f);
    EXPECT_EQ(look.y(), 0.0f);
    tree->setLookAtPoint(positionOf(goddess) + btVector3(0, 3, 0));
    EXPECT_TRUE(near(tree->lookDirection, look, 0.0f));
    for (int i = 0; i < 120; ++i) update();
    EXPECT_GT(facingTo(guard - positionOf(goddess)), 0.999f);

    // Gone: "disappear" held at its end, then let go with one glow.
    tree->requestPoof();
    update();
    EXPECT_EQ(tree->lastActionName, "poof");
    EXPECT_TRUE(actionsOf(goddess).count("disappear"));
    int updates = 0;
    while (goddess->active && updates < 400) {
        update();
        ++updates;
    }
    EXPECT_FALSE(goddess->active);
    EXPECT_GE(updates, 100);
    glows = newGlows();
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_TRUE(near(glows[0], positionOf(goddess)));
    for (int i = 0; i < 30; ++i) update();
    EXPECT_EQ(tree->lastActionName, "poof");
    EXPECT_TRUE(newGlows().empty()) << "the glow comes once";
}

// A poof asked for while she changes place comes once she shows at the new place; from then on
// nothing but the poof runs.
TEST_F(GoddessRequests, APoofWaitsForAChangeOfPlaceUnderWayThenWinsOverEverything) {
    enterCemetery();
    beBorn();
    update();
    tree->requestChangePlace();
    update();
    ASSERT_EQ(tree->lastActionName, "dissappear");
    tree->requestPoof();
    tree->requestGivePowers();
    std::vector<std::string> order;
    for (int i = 0; i < 200; ++i) {
        update();
        if (order.empty() || order.back() != tree->lastActionName) order.push_back(tree->lastActionName);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"dissappear", "appear", "poof"}));
    EXPECT_EQ(0, std::memcmp(transformOf(goddess)->local, levelPlaces("g001"), sizeof(Matrix)));
    EXPECT_TRUE(tree->givePowersRequested) << "never taken up";
}

TEST_F(GoddessRequests, APlaceTheLevelDoesNotNameLeavesHerWhereSheIs) {
    enterCemetery(false);
    beBorn();
    const Matrix standing = *transformOf(goddess)->local;
    tree->requestChangePlace();
    update();
    updatesWhile("dissappear");
    EXPECT_EQ(tree->lastActionName, "appear");
    EXPECT_EQ(0, std::memcmp(transformOf(goddess)->local, &standing, sizeof(Matrix)));
    EXPECT_EQ(tree->placeNames, std::deque<std::string>{"g002"}) << "the name is used up";
    EXPECT_EQ(newGlows().size(), 1u);
}

// The shipped cemetery has her bird form by the walk, near where the story's first scenes play.
TEST_F(GoddessRequests, TheSampleCemeteryHasHerBirdFormByTheWalk) {
    world().levelName = "cementerio";
    world().enter();
    Entity* cemeteryBird = named("goddess_crow");
    ASSERT_NE(cemeteryBird, nullptr);
    ASSERT_NE(named("goddess"), nullptr);
    auto* component = EntityManager::getInstance().getComponent<BTComponent>(named("goddess_bt"));
    ASSERT_NE(component, nullptr);
    auto* cemeteryTree = static_cast<BTGoddess*>(component->tree);
    EXPECT_EQ(cemeteryTree->crowFormEntity, cemeteryBird);
    EXPECT_EQ(animationOf(cemeteryBird)->getModelName(), "raven");
    // Where a player coming from the birth meets the trigger of her coming: its sphere's point
    // nearest the birth.
    auto* trigger = EntityManager::getInstance().getComponent<TriggerComponent>(named("trigger002"));
    ASSERT_NE(trigger, nullptr);
    const btVector3 centre = positionOf(named("trigger002")), birth = positionOf(world().player);
    const btVector3 met = centre + btVector3(birth.x() - centre.x(), 0, birth.z() - centre.z()).normalized() *
                                       std::sqrt(trigger->radiusSquared);
    const btVector3 perch = positionOf(cemeteryBird);
    EXPECT_LT(btVector3(perch.x() - met.x(), 0, perch.z() - met.z()).length(), 5.0f);
    update();
    EXPECT_EQ(cemeteryTree->lastActionName, "idleCrow");
}

}  // namespace
