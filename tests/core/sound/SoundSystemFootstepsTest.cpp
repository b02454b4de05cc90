// The footstep surface under a transform, found by a ray straight down in the physics world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/sound/SoundSystem.h"

namespace {

class SoundSystemFootsteps : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override {
        entities.destroyAllEntities();
        PhysicsSystem::getInstance().clear();
    }
    // A static box with its top face at `top`.
    btCollisionObject* box(float x, float top, float z) {
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(x, top - 0.5f, z));
        PhysicsSystem& physics = PhysicsSystem::getInstance();
        btRigidBody* body = physics.createBox(start, btVector3(0, 0, 0), btVector3(1.0f, 0.5f, 1.0f), 0.0f);
        physics.getWorld()->updateAabbs();
        return body;
    }
    // A level entity carrying a static box with its top face at `top`.
    Entity* boxEntity(float x, float top, float z) {
        Entity* entity = entities.createEntity();
        btRigidBody* body = btRigidBody::upcast(box(x, top, z));
        entities.addComponent(new RigidbodyComponent(entity, body), entity);
        return entity;
    }
    TransformComponent* standingAt(float x, float y, float z) {
        Matrix m;
        matrixIdentity(&m);
        m._41 = x;
        m._42 = y;
        m._43 = z;
        Entity* entity = entities.createEntity();
        auto* transform = new TransformComponent(entity, m);
        entities.addComponent(transform, entity);
        return transform;
    }

    EntityManager& entities = EntityManager::getInstance();
    SoundSystem& sound = SoundSystem::getInstance();
};

}  // namespace

TEST_F(SoundSystemFootsteps, AnswersTheSurfaceOfTheBodyStraightBelow) {
    btCollisionObject* courtyard = box(0.0f, 0.0f, 0.0f);
    box(10.0f, 0.0f, 0.0f);  // a body without a surface
    btCollisionObject* bridge = box(20.0f, -5.0f, 0.0f);
    box(20.0f, 3.0f, 0.0f);  // overhead, above the walker: not what is walked on
    sound.setFootstepSound(courtyard, "gravel");
    sound.setFootstepSound(courtyard, "stone");  // a second call replaces the text
    sound.setFootstepSound(bridge, "wood");

    EXPECT_EQ(sound.getFootstepSound(standingAt(0.3f, 1.0f, -0.4f)), "stone");
    EXPECT_EQ(sound.getFootstepSound(standingAt(10.0f, 1.0f, 0.0f)), "");
    EXPECT_EQ(sound.getFootstepSound(standingAt(20.0f, 1.0f, 0.0f)), "wood");
    EXPECT_EQ(sound.getFootstepSound(standingAt(-30.0f, 1.0f, 0.0f)), "NULL");
    EXPECT_EQ(sound.getFootstepSound(standingAt(0.0f, -2.0f, 0.0f)), "NULL");  // below the floor
}

TEST_F(SoundSystemFootsteps, ASurfaceGoesWithItsBody) {
    Entity* plank = boxEntity(10.0f, 0.0f, 0.0f);
    const btCollisionObject* plankBody = entities.getComponent<RigidbodyComponent>(plank)->body;
    btCollisionObject* courtyard = box(0.0f, 0.0f, 0.0f);
    sound.setFootstepSound(plankBody, "wood");
    sound.setFootstepSound(courtyard, "stone");

    // An entity destroyed in the level takes its body, and the body's surface, with it.
    entities.destroyEntity(plank, false);
    EXPECT_EQ(sound.footstepSounds.count(plankBody), 0u);
    EXPECT_EQ(sound.footstepSounds.count(courtyard), 1u);

    // A level change clears the world: nothing is left of the old level's surfaces, and the
    // next level's bodies, in the same places and often at the same addresses, have none.
    entities.destroyAllEntities();
    PhysicsSystem::getInstance().clear();
    EXPECT_TRUE(sound.footstepSounds.empty());
    box(0.0f, 0.0f, 0.0f);
    boxEntity(10.0f, 0.0f, 0.0f);
    EXPECT_EQ(sound.getFootstepSound(standingAt(0.0f, 1.0f, 0.0f)), "");
    EXPECT_EQ(sound.getFootstepSound(standingAt(10.0f, 1.0f, 0.0f)), "");
}
