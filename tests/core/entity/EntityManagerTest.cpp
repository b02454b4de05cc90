/*
 * Puts the entity manager through its public calls: giving out ids, finding entities by name,
 * filing components by type, linking transforms, destroying entities and telling listeners about
 * it. The manager is one shared instance, so the fixture empties it around each test. The id
 * counter is not reset by that, so the tests compare ids with one another or first fill the whole
 * range. Components are created with new and handed to the manager, and the tests never delete
 * them. Probe components write to a log the fixture owns, so a test can compare the order in which
 * things went.
 */
#include <gtest/gtest.h>

#include <set>

#include "ProbeComponent.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"

namespace {

class EntityManagerTest : public testing::Test {
protected:
    // The manager outlives the test, so entities left by earlier code would otherwise be found by
    // name, hold ids or keep the component maps alive.
    void SetUp() override { manager.destroyAllEntities(); }
    // Runs while the log is still alive; probe components left in the manager hold its address and
    // must go before the fixture's members do.
    void TearDown() override { manager.destroyAllEntities(); }

    // Sets the name without registering it, so findEntityByName does not return the entity until
    // the test calls registerName. This lets two entities carry the same name.
    Entity* named(const std::string& name) {
        Entity* entity = manager.createEntity();
        entity->name = name;
        return entity;
    }

    // Starts from an identity matrix, so the transform is a root at the origin until a test moves
    // or parents it. Called twice for one entity, it attaches two transforms, but lookups by type
    // keep answering with the first.
    TransformComponent* addTransform(Entity* entity) {
        Matrix identity;
        matrixIdentity(&identity);
        auto* transform = new TransformComponent(entity, identity);
        manager.addComponent(transform, entity);
        return transform;
    }

    EntityManager& manager = EntityManager::getInstance();
    // Filled by the probe components, as "type name:label" in the order they are destroyed.
    std::vector<std::string> log;
};

}  // namespace

// Creation alone makes an entity reachable by id. The name index is a separate step, so a lookup
// of the default name gives null until registerName has run.
TEST_F(EntityManagerTest, NewEntityHasDefaultsAndIsFoundByNameOnlyOnceRegistered) {
    Entity* entity = manager.createEntity();
    EXPECT_EQ(entity->name, "no name");
    EXPECT_EQ(entity->tag, "DEFAULT");
    EXPECT_TRUE(entity->active);
    EXPECT_EQ(manager.getEntityById(entity->id), entity);
    EXPECT_EQ(manager.findEntityByName("no name"), nullptr);
    manager.registerName(entity);
    EXPECT_EQ(manager.findEntityByName("no name"), entity);
}

TEST_F(EntityManagerTest, FirstRegistrationOfANameWins) {
    Entity* first = named("guard");
    Entity* second = named("guard");
    manager.registerName(first);
    manager.registerName(second);
    EXPECT_EQ(manager.findEntityByName("guard"), first);
    // The second never held the name, so destroying it leaves the first findable.
    manager.destroyEntity(second, false);
    EXPECT_EQ(manager.findEntityByName("guard"), first);
    manager.destroyEntity(first, false);
    EXPECT_EQ(manager.findEntityByName("guard"), nullptr);
}

TEST_F(EntityManagerTest, DestroyingAnUnregisteredEntityKeepsAnotherEntitysEntry) {
    // Both entities here keep the default name, so dropping an entry by name alone, without
    // checking whose it is, would lose the registered one.
    Entity* registered = manager.createEntity();
    manager.registerName(registered);  // under "no name"
    Entity* anonymous = manager.createEntity();
    manager.destroyEntity(anonymous, false);
    EXPECT_EQ(manager.findEntityByName("no name"), registered);
}

TEST_F(EntityManagerTest, DestroyingARenamedEntityDropsTheNameItHeld) {
    Entity* entity = named("door");
    manager.registerName(entity);
    // The index still files the entity under "door" while its name now says "gate". Removing the
    // entry by the current name would leave "door" leading to a destroyed entity.
    entity->name = "gate";
    manager.destroyEntity(entity, false);
    EXPECT_EQ(manager.findEntityByName("door"), nullptr);
}

TEST_F(EntityManagerTest, SetActiveByName) {
    Entity* entity = named("lamp");
    manager.registerName(entity);
    manager.setActiveByName("lamp", false);
    EXPECT_FALSE(entity->active);
    manager.setActiveByName("lamp", true);
    EXPECT_TRUE(entity->active);
    manager.setActiveByName("nobody", false);  // nothing happens
}

// An unload does not wind the counter back. This holds while the counter has ids left to give;
// once it is spent, as the tests that fill the range leave it, an unload makes 0 the next id.
TEST_F(EntityManagerTest, IdsKeepCountingAcrossLevelUnloads) {
    Entity* first = manager.createEntity();
    // Copied now, because the entity is gone after the unload and its id can no longer be read
    // through the pointer.
    int firstId = first->id;
    manager.destroyAllEntities();
    EXPECT_EQ(manager.getEntityById(firstId), nullptr);
    Entity* next = manager.createEntity();
    EXPECT_EQ(next->id, firstId + 1);
    Entity* after = manager.createEntity();
    EXPECT_EQ(after->id, firstId + 2);
    // Giving up the id in the middle must not shift the later one: firstId + 1 leads nowhere,
    // firstId + 2 still leads to its entity.
    manager.destroyEntity(next, false);
    EXPECT_EQ(manager.getEntityById(firstId + 1), nullptr);
    EXPECT_EQ(manager.getEntityById(firstId + 2), after);
}

TEST_F(EntityManagerTest, OnceTheCounterIsSpentTheLowestFreeIdIsReused) {
    std::set<int> ids;
    std::vector<Entity*> entities;
    for (int i = 0; i < EntityManager::idLimit; ++i) {
        entities.push_back(manager.createEntity());
        // A repeated id would not grow the set, so its size also proves that the ids are distinct.
        ids.insert(entities.back()->id);
    }
    // Whatever the counter stood at, 9999 live entities hold exactly the ids 0 to 9998.
    ASSERT_EQ(ids.size(), 9999u);
    // With 9999 distinct ids, a lowest of 0 and a highest of 9998 leave no room for a gap.
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 9998);

    // The higher id is freed first, so getting 17 back before 4000 shows that the lowest free id
    // is taken, not the one freed earliest.
    manager.destroyEntity(manager.getEntityById(4000), false);
    manager.destroyEntity(manager.getEntityById(17), false);
    EXPECT_EQ(manager.createEntity()->id, 17);
    EXPECT_EQ(manager.createEntity()->id, 4000);
    // With every id of the range held, the new id lies past the range rather than repeat one.
    EXPECT_EQ(manager.createEntity()->id, 9999);
    EXPECT_EQ(manager.createEntity()->id, 10000);
}

TEST_F(EntityManagerTest, PastTheCounterEachNewIdIsTheLowestThatNoLiveEntityHolds) {
    // Ask reads nextEntityId without creating anything; the other steps change which ids are held.
    enum Op { Destroy, Create, Ask, DestroyAll };
    struct Step {
        Op op;
        int id;  // destroyed, or expected
    };
    // Each case starts with ids 0 to 9998 held. In the third, 9999 and 10000 are created, 9999 is
    // freed and comes back as the lowest free id, and the next is 10001 because 10000 is still
    // held.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"freed ids come back lowest first", {{Destroy, 4000}, {Destroy, 17}, {Create, 17}, {Create, 4000}}},
        {"a full range goes on past the limit", {{Create, 9999}, {Create, 10000}, {Create, 10001}}},
        {"an id past the limit is freed and reused",
         {{Create, 9999}, {Create, 10000}, {Destroy, 9999}, {Create, 9999}, {Create, 10001}}},
        {"a freed id below the limit before the next one past it",
         {{Create, 9999}, {Destroy, 3}, {Destroy, 10}, {Create, 3}, {Create, 10}, {Create, 10000}}},
        {"the highest id freed: the mark stays", {{Create, 9999}, {Destroy, 9999}, {Create, 9999}, {Create, 10000}}},
        {"asking takes no id", {{Destroy, 5}, {Ask, 5}, {Ask, 5}, {Create, 5}, {Ask, 9999}, {Create, 9999}}},
        {"a level's unload frees every id", {{Create, 9999}, {DestroyAll, 0}, {Create, 0}, {Create, 1}, {Ask, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the counter stands at, 9999 live entities hold exactly the ids 0 to 9998.
        manager.destroyAllEntities();
        for (int i = 0; i < EntityManager::idLimit; ++i) manager.createEntity();
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Destroy:
                // destroyEntity accepts null and does nothing, so without this check a step naming
                // an id that nobody holds would pass unnoticed.
                ASSERT_NE(manager.getEntityById(step.id), nullptr) << step.id;
                manager.destroyEntity(manager.getEntityById(step.id), false);
                break;
            case Create: {
                Entity* entity = manager.createEntity();
                EXPECT_EQ(entity->id, step.id);
                // A reused id must lead to its new holder, not to the entity that had it before.
                EXPECT_EQ(manager.getEntityById(step.id), entity);
                break;
            }
            // Asked twice in a row the answer stays the same, since asking reserves nothing.
            case Ask: EXPECT_EQ(manager.nextEntityId(), step.id); break;
            // The id in this step is not used.
            case DestroyAll: manager.destroyAllEntities(); break;
            }
        }
    }
}

TEST_F(EntityManagerTest, ComponentsAreFiledByTypeAndFoundByType) {
    Entity* entity = manager.createEntity();
    // With no component of the class added since the last unload there is no map at all, so the
    // lookup gives null rather than an empty map, and the typed view tests false.
    EXPECT_EQ(manager.getComponentsByType(MarkerComponent::typeName), nullptr);
    EXPECT_FALSE(manager.getComponents<MarkerComponent>());
    EXPECT_EQ(manager.getComponentsOfEntity(entity), nullptr);

    auto* marker = new MarkerComponent(entity);
    manager.addComponent(marker, entity);
    EXPECT_EQ(manager.getComponent<MarkerComponent>(entity), marker);
    EXPECT_EQ(manager.getComponent("MarkerComponent", entity), marker);
    EXPECT_EQ(manager.getComponent<TransformComponent>(entity), nullptr);
    ASSERT_NE(manager.getComponentsOfEntity(entity), nullptr);
    EXPECT_EQ(manager.getComponentsOfEntity(entity)->count(marker), 1u);

    Entity* other = manager.createEntity();
    // The class has a map by now, but this entity has no entry in it, and that too must give null.
    EXPECT_EQ(manager.getComponent<MarkerComponent>(other), nullptr);
}

// The map of a class holds one component per entity, and the first one added keeps the place. The
// second is still listed under its entity, so it is destroyed along with it.
TEST_F(EntityManagerTest, ASecondComponentOfAClassIsNotFiledByType) {
    Entity* entity = manager.createEntity();
    TransformComponent* first = addTransform(entity);
    TransformComponent* second = addTransform(entity);
    EXPECT_EQ(manager.getComponent<TransformComponent>(entity), first);
    EXPECT_EQ(manager.getComponentsByType(TransformComponent::typeName)->size(), 1u);
    EXPECT_EQ(manager.getComponentsOfEntity(entity)->size(), 2u);
    EXPECT_EQ(manager.getComponentsOfEntity(entity)->count(second), 1u);
}

TEST_F(EntityManagerTest, TypedViewWalksEveryComponentOfTheClass) {
    Entity* a = manager.createEntity();
    Entity* b = manager.createEntity();
    auto* ma = new MarkerComponent(a);
    auto* mb = new MarkerComponent(b);
    // Different values, so that visiting one component twice and missing the other would give 6 or
    // 8 instead of 7.
    ma->value = 3;
    mb->value = 4;
    manager.addComponent(ma, a);
    manager.addComponent(mb, b);
    int sum = 0;
    std::set<Entity*> owners;
    for (auto [entity, marker] : manager.getComponents<MarkerComponent>()) {
        sum += marker->value;
        owners.insert(entity);
        EXPECT_EQ(marker->owner, entity);
    }
    EXPECT_EQ(sum, 7);
    EXPECT_EQ(owners, (std::set<Entity*>{a, b}));
    EXPECT_EQ(manager.getComponents<MarkerComponent>().get(b), mb);
    EXPECT_EQ(manager.getComponents<MarkerComponent>().size(), 2u);
}

// Destroying the last holder of a class and unloading everything end differently: the first leaves
// an empty map, the second removes the map, so callers must be ready for null as well as empty.
TEST_F(EntityManagerTest, AfterAnUnloadNoClassHasAMapUntilAComponentIsAddedAgain) {
    Entity* entity = manager.createEntity();
    manager.addComponent(new MarkerComponent(entity), entity);
    manager.destroyEntity(entity, false);
    // The class's map outlives its last component, empty.
    ASSERT_NE(manager.getComponentsByType(MarkerComponent::typeName), nullptr);
    EXPECT_TRUE(manager.getComponentsByType(MarkerComponent::typeName)->empty());

    manager.destroyAllEntities();
    EXPECT_EQ(manager.getComponentsByType(MarkerComponent::typeName), nullptr);
    EXPECT_FALSE(manager.getComponents<MarkerComponent>()) << "the typed view too";
    Entity* again = manager.createEntity();
    EXPECT_EQ(manager.getComponent<MarkerComponent>(again), nullptr);
    auto* marker = new MarkerComponent(again);
    // Files the class in a new map. A typed lookup that held on to the map from before the unload
    // would miss this component.
    manager.addComponent(marker, again);
    EXPECT_EQ(manager.getComponentsByType(MarkerComponent::typeName)->size(), 1u);
    EXPECT_EQ(manager.getComponent<MarkerComponent>(again), marker) << "the typed lookup finds the class filed again";
    EXPECT_EQ(manager.getComponents<MarkerComponent>().size(), 1u);
}

TEST_F(EntityManagerTest, TypedLookupsFollowTheClassesFiled) {
    // Asked before any component of the class, after the first one, and after another class
    // comes: the typed lookups answer as the lookups by name do.
    Entity* entity = manager.createEntity();
    EXPECT_EQ(manager.getComponent<MarkerComponent>(entity), nullptr);
    EXPECT_EQ(manager.getComponent<TransformComponent>(entity), nullptr);
    auto* marker = new MarkerComponent(entity);
    manager.addComponent(marker, entity);
    EXPECT_EQ(manager.getComponent<MarkerComponent>(entity), marker);
    EXPECT_EQ(manager.getComponent<TransformComponent>(entity), nullptr);
    TransformComponent* transform = addTransform(entity);
    EXPECT_EQ(manager.getComponent<TransformComponent>(entity), transform);
    EXPECT_EQ(manager.getComponent<MarkerComponent>(entity), marker);
    // Each round removes the maps, asks before the class is filed and again after, so an answer
    // remembered from an earlier round would show up as a wrong pointer.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        manager.destroyAllEntities();
        Entity* next = manager.createEntity();
        EXPECT_EQ(manager.getComponent<TransformComponent>(next), nullptr);
        EXPECT_TRUE(manager.getComponents<MarkerComponent>().empty());
        TransformComponent* nextTransform = addTransform(next);
        EXPECT_EQ(manager.getComponent<TransformComponent>(next), nextTransform);
        EXPECT_EQ(manager.getComponent<TransformComponent>(next), manager.getComponent("TransformComponent", next));
        // Only a transform was filed in this round, so the marker found before the unloads must
        // not turn up again.
        EXPECT_EQ(manager.getComponent<MarkerComponent>(next), nullptr);
    }
}

TEST_F(EntityManagerTest, ComponentsAreDestroyedInTheOrderOfTheirTypeNames) {
    Entity* entity = manager.createEntity();
    // Added in reverse alphabetical order, so the expected log matches neither the order of adding
    // nor its reverse.
    manager.addComponent(new ProbeComponent(entity, "ZetaComponent", "z", &log), entity);
    manager.addComponent(new ProbeComponent(entity, "BetaComponent", "b", &log), entity);
    manager.addComponent(new ProbeComponent(entity, "AlphaComponent", "first", &log), entity);
    manager.addComponent(new ProbeComponent(entity, "AlphaComponent", "second", &log), entity);
    manager.destroyEntity(entity, false);
    // Filed ones by name, then the one that was never filed by type.
    EXPECT_EQ(log, (std::vector<std::string>{"AlphaComponent:first", "BetaComponent:b", "ZetaComponent:z",
                                             "AlphaComponent:second"}));
    EXPECT_EQ(manager.getComponentsOfEntity(entity), nullptr);
}

TEST_F(EntityManagerTest, DestroyingWithChildrenTakesTheSubtreeDepthFirst) {
    Entity* player = named("player");
    Entity* weapon = named("weapon");
    Entity* blade = named("blade");
    Entity* lamp = named("lamp");
    Entity* bystander = named("bystander");
    for (Entity* e : {player, weapon, blade, lamp, bystander})
        manager.addComponent(new ProbeComponent(e, "ProbeComponent", e->name, &log), e);
    // The tree is player with weapon and lamp below it, and blade below weapon; bystander stands
    // apart. Children go before their parent and siblings in the order they were attached, which
    // gives blade, weapon, lamp, player.
    TransformComponent* root = addTransform(player);
    addTransform(weapon)->setParent(root);
    addTransform(blade)->setParent(manager.getComponent<TransformComponent>(weapon));
    addTransform(lamp)->setParent(root);
    addTransform(bystander);

    int bystanderId = bystander->id;
    manager.destroyEntity(player, true);
    EXPECT_EQ(log, (std::vector<std::string>{"ProbeComponent:blade", "ProbeComponent:weapon", "ProbeComponent:lamp",
                                             "ProbeComponent:player"}));
    EXPECT_EQ(manager.getEntityById(bystanderId), bystander);
    // Five transforms were filed and the four of the subtree are gone, so one remains.
    EXPECT_EQ(manager.getComponentsByType(TransformComponent::typeName)->size(), 1u);
}

TEST_F(EntityManagerTest, DestroyingAParentAloneDetachesItsChildren) {
    Entity* parentEntity = manager.createEntity();
    Entity* childEntity = manager.createEntity();
    TransformComponent* parent = addTransform(parentEntity);
    TransformComponent* child = addTransform(childEntity);
    child->setParent(parent);
    // A child's position is set relative to its parent but read back in world space: 1 under a
    // parent at 5 reads as 6.
    parent->setPosition(btVector3(5, 0, 0));
    child->setPosition(btVector3(1, 0, 0));
    EXPECT_FLOAT_EQ(child->getPosition()->x(), 6.0f);

    manager.destroyEntity(parentEntity, false);
    EXPECT_EQ(child->parent, nullptr);
    // A root again: its local matrix is its world matrix.
    EXPECT_EQ(child->getWorldMatrix(), child->local);
    // Detaching keeps the local matrix and does not convert it, so the child moves in the world
    // from 6 to 1.
    EXPECT_FLOAT_EQ(child->getPosition()->x(), 1.0f);
    manager.destroyEntity(childEntity, true);
    EXPECT_EQ(manager.getComponentsByType(TransformComponent::typeName)->size(), 0u);
}

TEST_F(EntityManagerTest, DestroyingAChildAloneTakesItOffItsParentsList) {
    Entity* parentEntity = manager.createEntity();
    Entity* childEntity = manager.createEntity();
    TransformComponent* parent = addTransform(parentEntity);
    addTransform(childEntity)->setParent(parent);
    // Were the child left on the parent's list, destroying the parent with its subtree would
    // follow a pointer to a transform that no longer exists.
    manager.destroyEntity(childEntity, false);
    EXPECT_TRUE(parent->children.empty());
    manager.destroyEntity(parentEntity, true);  // no child left to reach
}

TEST_F(EntityManagerTest, DestroyingEverythingWithHierarchiesInEitherIdOrder) {
    // A child created before its parent, and one after.
    Entity* early = named("early");
    Entity* parentEntity = named("parent");
    Entity* late = named("late");
    for (Entity* e : {early, parentEntity, late})
        manager.addComponent(new ProbeComponent(e, "ProbeComponent", e->name, &log), e);
    TransformComponent* parent = addTransform(parentEntity);
    addTransform(early)->setParent(parent);
    addTransform(late)->setParent(parent);
    // The unload goes by id, not by hierarchy: early goes before its parent and late after it, and
    // each is destroyed once. The links must therefore hold up whichever end goes first.
    manager.destroyAllEntities();
    EXPECT_EQ(log, (std::vector<std::string>{"ProbeComponent:early", "ProbeComponent:parent", "ProbeComponent:late"}));
    EXPECT_EQ(manager.getComponentsByType(TransformComponent::typeName), nullptr);
}

TEST_F(EntityManagerTest, DestroyingNullDoesNothing) {
    Entity* entity = manager.createEntity();
    manager.destroyEntity(nullptr, true);
    EXPECT_EQ(manager.getEntityById(entity->id), entity);
}

TEST_F(EntityManagerTest, PlayerPositionIsThePlayersWorldPositionAndTheOriginWithoutOne) {
    World* world = World::getInstance();
    // The world is shared between tests too, so a player set earlier is cleared before the origin
    // is expected.
    world->setPlayer(nullptr);
    EXPECT_EQ(manager.getPlayerPosition(), btVector3(0, 0, 0));

    Entity* player = named("player");
    world->setPlayer(player);
    EXPECT_EQ(manager.getPlayerPosition(), btVector3(0, 0, 0));  // no transform yet

    TransformComponent* transform = addTransform(player);
    transform->setPosition(btVector3(5, 1, -3));
    EXPECT_EQ(manager.getPlayerPosition(), btVector3(5, 1, -3));
    // TearDown destroys the player entity, and the world must not be left pointing at it.
    world->setPlayer(nullptr);
}

namespace {

// Writes down the names of the entities it is told about, while each is still whole.
struct DestroyedNames : EntityManager::DestroyedEntityListener {
    // Looks the entity up by its own id during the call and adds "?" to the name if that fails.
    // Plain names in the list therefore show that the entity was still registered when the
    // listener was told.
    void onEntityDestroyed(Entity* entity) override {
        names.push_back(entity->name + (EntityManager::getInstance().getEntityById(entity->id) == entity ? "" : "?"));
    }
    std::vector<std::string> names;
};

}  // namespace

TEST_F(EntityManagerTest, ListenersAreToldOfEveryEntityBeforeItGoes) {
    DestroyedNames listener;
    // The manager is given the address of a local object, so it must be removed before the test
    // returns; otherwise the unload in TearDown would call a listener that is gone.
    manager.addDestroyedEntityListener(&listener);
    Entity* parent = named("parent");
    Entity* child = named("child");
    addTransform(child)->setParent(addTransform(parent));
    Entity* other = named("other");
    // Still alive when the listener is removed, so the unload that follows has an entity to
    // destroy without telling it.
    named("last");

    // The listener hears of the child first, in the same depth-first order in which the subtree is
    // destroyed.
    manager.destroyEntity(parent, true);
    manager.destroyEntity(other, false);
    EXPECT_EQ(listener.names, (std::vector<std::string>{"child", "parent", "other"}));
    manager.removeDestroyedEntityListener(&listener);
    manager.destroyAllEntities();
    EXPECT_EQ(listener.names.size(), 3u);  // not told once removed

    // Added again to show that an unload reports its entities just as destroying a single one
    // does.
    manager.addDestroyedEntityListener(&listener);
    named("level");
    manager.destroyAllEntities();
    manager.removeDestroyedEntityListener(&listener);
    EXPECT_EQ(listener.names.back(), "level");
}
