// The behaviour-tree system: which trees tick and in what order, replacing trees, the deferred
// deletions, the murder flag, the guards' shared records and the removal of a dead guard.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/BehaviourTree.h"
#include "gameplay/ai/WaypointGraph.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"

namespace {

// These two records are global so that a tree can write to them from its action and its
// destructor. The order of names shows which trees ran and when; the count of living trees shows
// when a deletion really happens, even after the pointer to the tree is no longer usable.
std::vector<std::string> ticked;
int treesAlive = 0;

// One action that records its entity's name; counts the trees alive.
class NamedTree : public BehaviourTree {
public:
    explicit NamedTree(Entity* owner, std::function<void()> extra = nullptr) : BehaviourTree(owner) {
        ++treesAlive;
        // The extra callback runs inside the action, after the name is recorded. A test can
        // therefore change the system while this very tree is being ticked.
        createRoot("root", BTNode::ACTION, nullptr, [this, extra] {
            ticked.push_back(this->owner->name);
            if (extra) extra();
            return int(DONE);
        });
    }
    ~NamedTree() override { --treesAlive; }
    void reset() override { ++resets; }
    int resets = 0;
};

class BTSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals outlive each fixture, so names and counts from an earlier test would
        // otherwise leak into this one.
        ticked.clear();
        treesAlive = 0;
    }
    void TearDown() override {
        // As a level's unload does: the entities go, then the system is cleared.
        EntityManager::getInstance().destroyAllEntities();
        BTSystem& system = BTSystem::getInstance();
        system.clear();
        // The system is a singleton shared by all tests here, so a murder flag left raised would
        // be seen by the next test's first update.
        system.murderFlag = system.murderSeen = false;
    }

    Entity* makeEntity(const std::string& name, const std::string& tag = "ENEMY") {
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        entity->name = name;
        entity->tag = tag;
        Matrix identity;
        matrixIdentity(&identity);
        // Entities stand at x = 5, away from the origin. The lamp test and the disabling test both
        // depend on this starting place.
        identity._41 = 5.0f;
        entities.addComponent(new TransformComponent(entity, identity), entity);
        return entity;
    }
    // Accepts a null tree, which leaves the component without one. The component is returned so a
    // caller can disable it or replace its tree later.
    BTComponent* giveTree(Entity* entity, int kind, BehaviourTree* tree) {
        auto* component = new BTComponent(entity, kind);
        component->replaceTree(tree);
        EntityManager::getInstance().addComponent(component, entity);
        return component;
    }
};

TEST_F(BTSystemTest, TicksEveryEnabledTreeOfAnActiveEntityInRegistryOrder) {
    Entity* a = makeEntity("a");
    Entity* b = makeEntity("b");
    Entity* c = makeEntity("c");
    Entity* d = makeEntity("d");
    giveTree(a, BTComponent::Patrol, new NamedTree(a));
    giveTree(b, BTComponent::Patrol, new NamedTree(b));
    giveTree(c, BTComponent::Patrol, new NamedTree(c))->enabled = false;
    giveTree(d, BTComponent::Patrol, new NamedTree(d));
    // A component without a tree sits in the same registry, so the update has to pass over it
    // without ticking.
    giveTree(makeEntity("treeless"), BTComponent::NoTree, nullptr);
    b->active = false;

    std::vector<std::string> expected;
    // The expected order is read from the registry itself, so the test does not assume that
    // components are visited in the order of their creation.
    for (auto [entity, component] : EntityManager::getInstance().getComponents<BTComponent>())
        if (entity == a || entity == d) expected.push_back(entity->name);
    WaypointGraph::getInstance().clear();
    WaypointGraph::getInstance().addNode(42, btVector3(0.5f, 0.0f, 0.0f));
    BTSystem::getInstance().update(1.0f / 60.0f);
    EXPECT_EQ(ticked, expected);
    EXPECT_EQ(BTSystem::getInstance().playerWaypoint, 42) << "the node nearest the player, at the origin";
    WaypointGraph::getInstance().clear();
    // With an empty waypoint graph the update must still tick the trees: two names from the first
    // update and two from this one make the four expected.
    BTSystem::getInstance().update(1.0f / 60.0f);
    EXPECT_EQ(ticked.size(), 4u);
}

TEST_F(BTSystemTest, AReplacedTreeGoesAtTheNextUpdateSoAnActionMayReplaceItsOwnTree) {
    Entity* guard = makeEntity("guard");
    // The component starts without a tree because the first tree's callback needs a component to
    // act on.
    BTComponent* component = giveTree(guard, BTComponent::Gatekeeper, nullptr);
    NamedTree* second = nullptr;
    component->replaceTree(new NamedTree(guard, [&] {
        // The null check limits the swap to the first tick. At that moment the first tree's action
        // is still executing, so deleting the tree on the spot would destroy the function being
        // run; hence the deferred deletion.
        if (!second) component->replaceTree(second = new NamedTree(guard));
    }));
    BTSystem::getInstance().update(0.0f);
    EXPECT_EQ(component->tree, second);
    EXPECT_EQ(treesAlive, 2) << "the replaced tree lives until the next update";
    BTSystem::getInstance().update(0.0f);
    EXPECT_EQ(treesAlive, 1);
    EXPECT_EQ(ticked.size(), 2u);

    // Handing over the tree already installed must not queue it, or the next update would delete
    // the tree the component still points to.
    component->replaceTree(second);
    BTSystem::getInstance().update(0.0f);
    EXPECT_EQ(component->tree, second) << "installing the tree it owns keeps it";
    EXPECT_EQ(treesAlive, 1);
    EXPECT_EQ(ticked.size(), 3u);

    component->replaceTree(nullptr);
    BTSystem::getInstance().update(0.0f);
    EXPECT_EQ(treesAlive, 0);
    // The component now has no tree; both calls must cope with the null pointer.
    component->reset();
    component->renderDebug();
}

TEST_F(BTSystemTest, ATreeInstalledAgainLeavesTheDeletionQueueAndRunsOn) {
    // A, then B, then A again within one update, as a guard's tree swapped out and back.
    Entity* guard = makeEntity("guard");
    auto* first = new NamedTree(guard);
    BTComponent* component = giveTree(guard, BTComponent::NoTree, first);
    auto* second = new NamedTree(guard);
    component->replaceTree(second);
    // The first swap queues the first tree. This one queues the second and has to take the first
    // back out, otherwise the update would delete the tree that is installed again.
    component->replaceTree(first);
    BTSystem& system = BTSystem::getInstance();
    EXPECT_EQ(system.treeDeletionQueue, std::set<BehaviourTree*>{second});
    system.update(0.0f);
    EXPECT_EQ(treesAlive, 1) << "only the tree swapped out is deleted";
    EXPECT_EQ(component->tree, first);
    EXPECT_EQ(ticked, std::vector<std::string>{"guard"}) << "the tree installed again ticks";
}

TEST_F(BTSystemTest, ClearDeletesTheTreesStillQueued) {
    // A tree replaced in the last update before a level change, then the level's unload.
    Entity* guard = makeEntity("guard");
    BTComponent* component = giveTree(guard, BTComponent::Gatekeeper, new NamedTree(guard));
    component->replaceTree(new NamedTree(guard));
    Entity* leaving = makeEntity("leaving");
    BTSystem& system = BTSystem::getInstance();
    // This entity is queued and then destroyed along with all the others, so its entry must not
    // survive as a dangling pointer.
    system.queueEntityDeletion(leaving);
    ASSERT_EQ(treesAlive, 2);
    EntityManager::getInstance().destroyAllEntities();
    EXPECT_EQ(treesAlive, 1) << "the installed tree goes with its entity";
    system.clear();
    EXPECT_EQ(treesAlive, 0) << "the queued one with the system's queue";
    EXPECT_TRUE(system.treeDeletionQueue.empty());
    EXPECT_TRUE(system.entityDeletionQueue.empty());
    // An update after the clear must find nothing left to delete; a count below zero would mean a
    // tree was destroyed twice.
    system.update(0.0f);
    EXPECT_EQ(treesAlive, 0);
}

TEST_F(BTSystemTest, ResetStartsGuardsAtTheRootAndResetsTheCrowOnly) {
    struct Case {
        int kind;
        // resumeCleared says whether reset drops the node to resume from, and resets is the
        // expected number of calls to the tree's own reset. Guards get both, the crow just the
        // call, and the goddess neither.
        bool resumeCleared;
        int resets;
    };
    for (Case c : {Case{BTComponent::Gatekeeper, true, 1}, Case{BTComponent::Patrol, true, 1},
                   Case{BTComponent::Crow, false, 1}, Case{BTComponent::Goddess, false, 0}}) {
        Entity* entity = makeEntity("kind" + std::to_string(c.kind));
        auto* tree = new NamedTree(entity);
        BTComponent* component = giveTree(entity, c.kind, tree);
        // A non-null current node is needed first, or a reset that leaves it alone would look the
        // same as one that clears it.
        tree->setCurrent(tree->root);
        component->reset();
        EXPECT_EQ(tree->current == nullptr, c.resumeCleared) << "kind " << c.kind;
        EXPECT_EQ(tree->resets, c.resets) << "kind " << c.kind;
    }
}

TEST_F(BTSystemTest, QueuedEntitiesAreDestroyedAtTheNextUpdateOnceEvenWhenDestroyedMeanwhile) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* parent = makeEntity("parent");
    Entity* child = makeEntity("child");
    Entity* gone = makeEntity("gone");
    TransformComponent* parentTransform = entities.getComponent<TransformComponent>(parent);
    TransformComponent* childTransform = entities.getComponent<TransformComponent>(child);
    childTransform->parent = parentTransform;
    // Parent and child are linked in both directions and both are queued, so the update meets two
    // related entities in one pass.
    parentTransform->children.push_back(childTransform);
    // The ids are copied now because the pointers become invalid once the entities are destroyed;
    // the lookups at the end go by id.
    const int parentId = parent->id, childId = child->id, goneId = gone->id;

    BTSystem& system = BTSystem::getInstance();
    system.queueEntityDeletion(child);
    system.queueEntityDeletion(parent);
    system.queueEntityDeletion(parent);
    system.queueEntityDeletion(gone);
    // Four calls give three entries, since the parent was queued twice.
    EXPECT_EQ(system.entityDeletionQueue.size(), 3u);
    entities.destroyEntity(gone, false);
    EXPECT_EQ(system.entityDeletionQueue.size(), 2u) << "a destroyed entity leaves the queue";
    system.update(0.0f);
    EXPECT_TRUE(system.entityDeletionQueue.empty());
    EXPECT_EQ(entities.getEntityById(parentId), nullptr);
    EXPECT_EQ(entities.getEntityById(childId), nullptr);
    EXPECT_EQ(entities.getEntityById(goneId), nullptr);
}

TEST_F(BTSystemTest, AlertsAndCorpsesAreForgottenWithTheirEntity) {
    BTSystem& system = BTSystem::getInstance();
    Entity* guard = makeEntity("guard");
    Entity* corpse = makeEntity("corpse");
    system.setAlert(guard, Vector4(1, 2, 3, 1));
    system.setAlert(guard, Vector4(4, 5, 6, 1));
    ASSERT_EQ(system.alerts.size(), 1u);
    EXPECT_EQ(system.alerts[guard]->x, 4.0f) << "a second alert replaces the first";
    system.addDeadBody(corpse);
    system.addDeadBody(guard);
    // Takes just the guard off the list. The corpse has to leave it through its own destruction
    // further down, as does the guard's alert.
    system.forgetDeadBody(guard);
    EXPECT_EQ(system.deadBodies, (std::set<Entity*>{corpse}));

    EntityManager::getInstance().destroyEntity(guard, false);
    EntityManager::getInstance().destroyEntity(corpse, false);
    EXPECT_TRUE(system.alerts.empty());
    EXPECT_TRUE(system.deadBodies.empty());

    Entity* other = makeEntity("other");
    system.setAlert(other, Vector4(0, 0, 0, 1));
    system.clearAlert(other);
    // Clearing an alert that is already gone must do nothing.
    system.clearAlert(other);
    EXPECT_TRUE(system.alerts.empty());
}

TEST_F(BTSystemTest, TheMurderFlagIsSeenDuringExactlyOneUpdate) {
    BTSystem& system = BTSystem::getInstance();
    Entity* witness = makeEntity("witness");
    std::vector<bool> seen;
    // The flag is sampled from inside a tick, which is the moment when a guard's tree could react
    // to it.
    giveTree(witness, BTComponent::Patrol, new NamedTree(witness, [&] { seen.push_back(system.murderFlag); }));
    system.update(0.0f);
    system.murderFlag = true;  // the player's kill, earlier in the same World update
    system.update(0.0f);
    system.update(0.0f);
    system.update(0.0f);
    // The first update runs before the kill and sees false; the second sees true; by the third the
    // system has lowered the flag by itself, as the test never does.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false}));
    EXPECT_FALSE(system.murderSeen);
}

TEST_F(BTSystemTest, ADisabledEnemyLeavesTheWorldAndStaysAwayAfterARespawn) {
    BTSystem& system = BTSystem::getInstance();
    EntityManager& entities = EntityManager::getInstance();
    Entity* guard = makeEntity("guard");
    BTComponent* component = giveTree(guard, BTComponent::Patrol, new NamedTree(guard));
    system.addDeadBody(guard);
    system.disableEnemy(guard);
    EXPECT_FALSE(component->enabled);
    EXPECT_FALSE(guard->active);
    EXPECT_TRUE(system.deadBodies.empty());
    TransformComponent* transform = entities.getComponent<TransformComponent>(guard);
    // The reset returns the transform to its starting placement. Finding (0, -1000, 0) there
    // instead of x = 5 shows that disabling moved the starting placement too, so a respawn cannot
    // bring the enemy back.
    transform->reset();
    const btVector3 position = *transform->getPosition();
    EXPECT_EQ(position.x(), 0.0f);
    EXPECT_EQ(position.y(), -1000.0f);
    EXPECT_EQ(position.z(), 0.0f);
    // The entity is made active again by hand, so the disabled component is what keeps the tree
    // from ticking.
    guard->active = true;
    system.update(0.0f);
    EXPECT_TRUE(ticked.empty()) << "its tree no longer ticks";
    system.disableEnemy(nullptr);
}

TEST_F(BTSystemTest, AGuardsShadingEasesTowardItsLightState) {
    Entity* guard = makeEntity("guard");
    auto* model = new ModelComponent(guard);
    model->addMaterial(new Material());
    EntityManager::getInstance().addComponent(model, guard);
    BTSystem& system = BTSystem::getInstance();

    system.shadeEnemy(guard, 1, 0.1f);
    EXPECT_EQ(model->getMaterials()[0]->technique, "tech_skin");
    // The tint falls by 3 per second: 1 - 3 * 0.1 = 0.7. The fourth component stays at 1.
    EXPECT_NEAR(model->tint.y, 0.7f, 1e-5f);
    EXPECT_EQ(model->tint.w, 1.0f);
    system.shadeEnemy(guard, 1, 0.2f);
    // 0.7 - 3 * 0.2 would give 0.1, so the value is held at 0.25.
    EXPECT_EQ(model->tint.x, 0.25f) << "dark grey is the floor";
    system.shadeEnemy(guard, 3, 0.1f);
    EXPECT_EQ(model->getMaterials()[0]->technique, "tech_skin_dirLight");
    // State 3 brightens at the same rate, from 0.25 to 0.25 + 0.3 = 0.55, and switches the
    // technique.
    EXPECT_NEAR(model->tint.z, 0.55f, 1e-5f);
    system.shadeEnemy(guard, 2, 1.0f);
    EXPECT_EQ(model->tint.y, 1.0f) << "white is the ceiling";
    // An entity without a model must be accepted and left alone.
    system.shadeEnemy(makeEntity("modelless"), 1, 1.0f);
}

TEST_F(BTSystemTest, EachUpdateShadesAGuardByTheLightsThatReachIt) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* guard = makeEntity("guard");
    auto* model = new ModelComponent(guard);
    model->addMaterial(new Material());
    entities.addComponent(model, guard);
    // The guard gets a component without a tree, so shading has to work independently of ticking.
    // The crow is set up the same way except for its tag, which makes the tag the difference under
    // test.
    giveTree(guard, BTComponent::NoTree, nullptr);
    Entity* crow = makeEntity("crow", "CROW");
    auto* crowModel = new ModelComponent(crow);
    crowModel->addMaterial(new Material());
    entities.addComponent(crowModel, crow);
    giveTree(crow, BTComponent::NoTree, nullptr);
    BTSystem& system = BTSystem::getInstance();

    // No light reaches it: it darkens.
    system.update(0.1f);
    EXPECT_EQ(model->getMaterials()[0]->technique, "tech_skin");
    EXPECT_NEAR(model->tint.y, 0.7f, 1e-5f);
    EXPECT_EQ(crowModel->tint.y, 1.0f) << "the crow is never shaded";

    // A point light beside it (the guard stands at x = 5): it brightens again.
    Entity* lamp = entities.createEntity();
    Matrix placement;
    matrixIdentity(&placement);
    placement._41 = 6.0f;
    entities.addComponent(new TransformComponent(lamp, placement), lamp);
    auto* light = new LightComponent(lamp, LightComponent::Point, Vector4(1, 1, 1, 1), 1.0f);
    // The lamp at x = 6 is one unit from the guard, exactly its radius, and the guard counts as
    // lit at that distance.
    light->setRadius(1.0f);
    entities.addComponent(light, lamp);
    system.update(0.1f);
    EXPECT_EQ(model->getMaterials()[0]->technique, "tech_skin_dirLight");
    // One lit step of 0.1 s adds back the 0.3 lost in the dark: 0.7 + 0.3 = 1.0.
    EXPECT_NEAR(model->tint.y, 1.0f, 1e-5f);
}

}  // namespace
