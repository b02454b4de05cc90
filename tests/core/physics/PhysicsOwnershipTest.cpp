// Who frees what: bodies and characters leave the world with their entities, and a clear frees
// everything, before or after the entities go, without freeing anything twice.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsTestWorld.h"
#include "core/physics/RigidbodyComponent.h"

namespace {

// Blocks the physics library holds (every object and array it makes goes through these).
std::atomic<long> liveBlocks{0};
void* countedAlloc(size_t size) {
    ++liveBlocks;
    return std::malloc(size);
}
void countedFree(void* block) {
    if (block) --liveBlocks;
    std::free(block);
}

class Ownership : public PhysicsTestWorld {
protected:
    // An entity whose transform shares the storage of a box body's transform, as the level
    // loader links them.
    Entity* makeBoxEntity(float x) {
        Entity* entity = entities.createEntity();
        Matrix m;
        matrixIdentity(&m);
        m._41 = x;
        auto* transform = new TransformComponent(entity, m);
        entities.addComponent(transform, entity);
        btRigidBody* body =
            physics.createBox(transform->localAsPhysicsTransform(), btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0.5f), 0);
        entities.addComponent(new RigidbodyComponent(entity, body), entity);
        transform->shareStorage(body->getWorldTransform());
        return entity;
    }

    Entity* makeCharacterEntity(float x) {
        Entity* entity = entities.createEntity();
        Matrix m;
        matrixIdentity(&m);
        m._41 = x;
        m._42 = 1;
        auto* transform = new TransformComponent(entity, m);
        entities.addComponent(transform, entity);
        btKinematicCharacterController* controller = physics.createCharacterController(
            transform->localAsPhysicsTransform(), btVector3(0, 0, 0), btVector3(0.4f, 1, 0.4f), 8, -1, 1);
        entities.addComponent(new CharacterControllerComponent(entity, controller), entity);
        transform->shareStorage(controller->getGhostObject()->getWorldTransform());
        return entity;
    }

    // How far a character's ghost moves in one step walking one unit along x: zero when its
    // controller is not among the world's actions, two when it is there twice.
    float walkedInOneStep(CharacterControllerComponent* character) {
        btKinematicCharacterController* controller = character->controller;
        float before = controller->getGhostObject()->getWorldTransform().getOrigin().x();
        controller->setWalkDirection(btVector3(1, 0, 0));
        step();
        controller->setWalkDirection(btVector3(0, 0, 0));
        return controller->getGhostObject()->getWorldTransform().getOrigin().x() - before;
    }

    bool rayHitsAt(float x) { return physics.rayTest(btVector3(x, 5, 0), btVector3(x, -5, 0), 0); }
};

}  // namespace

TEST_F(Ownership, ADestroyedEntityTakesItsBodyOutOfTheWorld) {
    Entity* kept = makeBoxEntity(-3);
    Entity* destroyed = makeBoxEntity(3);
    ASSERT_TRUE(rayHitsAt(3));
    entities.destroyEntity(destroyed, false);
    EXPECT_FALSE(rayHitsAt(3)) << "no invisible collider where the entity stood";
    EXPECT_TRUE(rayHitsAt(-3));
    EXPECT_EQ(objectsInWorld(), 1);
    EXPECT_NE(entities.getComponent<RigidbodyComponent>(kept)->body, nullptr);
    // The clear that follows frees the rest and nothing twice.
    physics.clear();
    EXPECT_EQ(objectsInWorld(), 0);
    EXPECT_EQ(entities.getComponent<RigidbodyComponent>(kept)->body, nullptr);
}

TEST_F(Ownership, ADestroyedEntityTakesItsCharacterOutOfTheWorld) {
    Entity* character = makeCharacterEntity(2);
    ASSERT_TRUE(rayHitsAt(2));
    entities.destroyEntity(character, false);
    EXPECT_FALSE(rayHitsAt(2));
    EXPECT_EQ(objectsInWorld(), 0);
    step(3);
}

TEST_F(Ownership, AfterAClearTheEntitiesKeepTheirLastPlaceAndGoSafely) {
    Entity* box = makeBoxEntity(4);
    Entity* character = makeCharacterEntity(-4);
    physics.clear();
    auto* boxTransform = entities.getComponent<TransformComponent>(box);
    auto* characterTransform = entities.getComponent<TransformComponent>(character);
    EXPECT_FALSE(boxTransform->sharesStorage());
    EXPECT_FLOAT_EQ(boxTransform->getPosition()->x(), 4);
    EXPECT_FLOAT_EQ(characterTransform->getPosition()->x(), -4);
    EXPECT_EQ(entities.getComponent<RigidbodyComponent>(box)->body, nullptr);
    EXPECT_EQ(entities.getComponent<CharacterControllerComponent>(character)->controller, nullptr);
    // Taking a cleared character out or in again does nothing.
    entities.getComponent<CharacterControllerComponent>(character)->removeFromWorld();
    entities.getComponent<CharacterControllerComponent>(character)->addToWorld();
    EXPECT_EQ(objectsInWorld(), 0);
    entities.destroyAllEntities();
    EXPECT_FALSE(rayHitsAt(4));
}

TEST_F(Ownership, AComponentDestroyedWithoutAnObjectIsNotTouchedByTheNextClear) {
    // Components that never got an object, or lost it, go before the level is cleared. Their
    // memory is filled with a pattern afterwards: a clear that still knew them would write
    // into it (and under AddressSanitizer the freed heap ones are reported).
    alignas(RigidbodyComponent) unsigned char bodyStorage[sizeof(RigidbodyComponent)];
    alignas(CharacterControllerComponent) unsigned char characterStorage[sizeof(CharacterControllerComponent)];
    (new (bodyStorage) RigidbodyComponent(nullptr, nullptr))->~RigidbodyComponent();
    (new (characterStorage) CharacterControllerComponent(nullptr, nullptr))->~CharacterControllerComponent();
    std::memset(bodyStorage, 0x5A, sizeof bodyStorage);
    std::memset(characterStorage, 0x5A, sizeof characterStorage);
    delete new RigidbodyComponent(nullptr, nullptr);
    delete new CharacterControllerComponent(nullptr, nullptr);
    Entity* box = makeBoxEntity(2);

    physics.clear();
    for (unsigned char byte : bodyStorage) ASSERT_EQ(byte, 0x5A) << "the clear wrote into a destroyed body component";
    for (unsigned char byte : characterStorage)
        ASSERT_EQ(byte, 0x5A) << "the clear wrote into a destroyed character component";
    // The live component is still told that its body is gone.
    EXPECT_EQ(entities.getComponent<RigidbodyComponent>(box)->body, nullptr);
}

TEST_F(Ownership, ACharacterTakenOutAndBackInIsInTheWorldOnce) {
    auto* character = entities.getComponent<CharacterControllerComponent>(makeCharacterEntity(0));
    character->removeFromWorld();
    EXPECT_EQ(objectsInWorld(), 0);
    EXPECT_FALSE(rayHitsAt(0));
    EXPECT_FLOAT_EQ(walkedInOneStep(character), 0) << "the controller is no longer stepped";
    character->addToWorld();
    character->addToWorld();
    EXPECT_EQ(objectsInWorld(), 1);
    EXPECT_NEAR(walkedInOneStep(character), 1, 1e-4f);
    btBroadphaseProxy* entry = character->controller->getGhostObject()->getBroadphaseHandle();
    EXPECT_EQ(entry->m_collisionFilterGroup, 8);
    EXPECT_EQ(entry->m_collisionFilterMask, -1);
    EXPECT_TRUE(rayHitsAt(character->controller->getGhostObject()->getWorldTransform().getOrigin().x()));
}

TEST_F(Ownership, NothingLeaksWhateverTheOrderOfRemovalClearAndDestruction) {
    btAlignedAllocSetCustom(countedAlloc, countedFree);
    struct Sequence {
        const char* name;
        std::function<void(Ownership&, Entity* character, Entity* box)> run;
    };
    const Sequence sequences[] = {
        {"character taken out of the world, then cleared, then destroyed",
         [](Ownership& t, Entity* character, Entity*) {
             t.entities.getComponent<CharacterControllerComponent>(character)->removeFromWorld();
             t.physics.clear();
             t.entities.destroyAllEntities();
         }},
        {"destroyed, then cleared",
         [](Ownership& t, Entity*, Entity*) {
             t.entities.destroyAllEntities();
             t.physics.clear();
         }},
        {"cleared, then destroyed",
         [](Ownership& t, Entity*, Entity*) {
             t.physics.clear();
             t.entities.destroyAllEntities();
         }},
        {"character taken out, entities destroyed one by one, then cleared",
         [](Ownership& t, Entity* character, Entity* box) {
             t.entities.getComponent<CharacterControllerComponent>(character)->removeFromWorld();
             t.entities.destroyEntity(character, false);
             t.entities.destroyEntity(box, false);
             t.physics.clear();
         }},
    };
    // A first round lets the world's own arrays grow to the size they keep.
    for (int round = 0; round < 2; ++round) {
        for (const Sequence& sequence : sequences) {
            SCOPED_TRACE(sequence.name);
            long before = liveBlocks;
            Entity* character = makeCharacterEntity(0);
            Entity* box = makeBoxEntity(3);
            step(2);
            ASSERT_GT(liveBlocks, before) << "the counter sees the library's blocks";
            sequence.run(*this, character, box);
            if (round == 1) {
                EXPECT_EQ(liveBlocks, before);
            }
            EXPECT_EQ(objectsInWorld(), 0);
        }
    }
}
