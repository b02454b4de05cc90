// The entity factory's guard: its name and tag, its components in order, the bounds of the
// guard's mesh read from the factory's literal, the character it stands on, and the gatekeeper
// posted where it was made.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"

namespace {

// A device, for the character's meshes.
class EntityFactoryEnemy : public GraphicsTestDevice {
protected:
    // The null driver must be chosen before OpenAL Soft opens a device; with it the test needs no
    // sound hardware. Entities and physics are singletons, so whatever an earlier test left is
    // cleared before a guard is made.
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
        entities.destroyAllEntities();
        PhysicsSystem::getInstance().clear();
    }
    // Entities go first, while the physics world and the device still exist: a guard's transform
    // is the storage of its ghost object, and its model holds graphics resources. The behaviour
    // system gets an update of zero seconds before it is cleared.
    void TearDown() override {
        entities.destroyAllEntities();
        BTSystem::getInstance().update(0.0f);
        BTSystem::getInstance().clear();
        PhysicsSystem::getInstance().clear();
        GraphicsTestDevice::TearDown();
    }
    EntityManager& entities = EntityManager::getInstance();
};

}  // namespace

TEST_F(EntityFactoryEnemy, AGuardIsMadeWithItsComponentsAndPostedWhereItStands) {
    // At (3, 1, -4), turned to face -x.
    const Matrix spawn(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 1, -4, 1);
    Entity* guard = EntityFactory::getInstance().createEnemy(spawn);
    ASSERT_NE(guard, nullptr);
    // The id is part of the name, which is what keeps guards apart without a lookup by name.
    EXPECT_EQ(guard->name, "xu" + std::to_string(guard->id));
    EXPECT_EQ(guard->tag, "ENEMY");
    EXPECT_EQ(entities.findEntityByName(guard->name), nullptr) << "the name is not registered";

    // Sorting makes the comparison independent of the order in which the components are held. A
    // vector keeps duplicates, so a second component of one type would fail here too.
    std::vector<std::string> kinds;
    for (Component* component : *entities.getComponentsOfEntity(guard)) kinds.push_back(component->getTypeName());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"AnimationComponent", "BTComponent", "CharacterControllerComponent",
                                               "EnemyDataComponent", "ModelComponent", "TransformComponent"}));
    EXPECT_EQ(entities.getComponent<AnimationComponent>(guard)->getModelName(), "xu");
    EXPECT_EQ(entities.getComponent<BTComponent>(guard)->kind, BTComponent::Gatekeeper);

    auto* model = entities.getComponent<ModelComponent>(guard);
    ASSERT_EQ(model->getMaterials().size(), 1u);
    EXPECT_EQ(model->getMaterials()[0]->technique, "tech_skin");
    EXPECT_EQ(model->getCharacter(), entities.getComponent<AnimationComponent>(guard)->getCharacter());
    // The literal's corners run from high to low z: the half extents are the spans' sizes.
    const Vector3 centre(-0.0858815f, 0.759728f, -0.1463415f), half(0.4958635f, 0.764712f, 0.6541805f);
    CMesh* mesh = model->getMesh();
    ASSERT_NE(mesh, nullptr);
    // Each centre is half the sum of two corner values and each half extent half their distance.
    // For z, corners 0.507839 and -0.800522 give -0.1463415 and 0.6541805.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mesh->boundsCentre[i], centre[i], 1e-6f) << i;
        EXPECT_NEAR(mesh->boundsHalfExtents[i], half[i], 1e-6f) << i;
    }
    ASSERT_NE(model->getOffsetMatrix(), nullptr);
    // _42 is the y of the translation row: the mesh is lowered by its half height, because the
    // entity's matrix sits at the capsule's middle.
    EXPECT_NEAR(model->getOffsetMatrix()->_42, -0.764712f, 1e-6f);

    // The capsule of those half extents carries the guard's matrix.
    auto* character = entities.getComponent<CharacterControllerComponent>(guard);
    ASSERT_NE(character->controller, nullptr);
    btPairCachingGhostObject* ghost = character->controller->getGhostObject();
    auto* capsule = static_cast<btCapsuleShape*>(ghost->getCollisionShape());
    EXPECT_NEAR(capsule->getRadius(), half.x, 1e-6f);
    // Bullet's half height covers only the cylinder between the caps. Here the cylinder is 0.8 *
    // 0.764712, about 0.6118, and with two radii of 0.4958635 the capsule is about 1.6035 tall.
    EXPECT_NEAR(capsule->getHalfHeight() * 2, 0.8f * half.y, 1e-5f);
    EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterGroup, PhysicsSystem::characterGroup);
    auto* transform = entities.getComponent<TransformComponent>(guard);
    // Both addresses must be equal: the transform uses the ghost's memory, so a step of the
    // character moves the entity with nothing to copy.
    EXPECT_EQ(reinterpret_cast<void*>(transform->local), reinterpret_cast<void*>(&ghost->getWorldTransform()));
    EXPECT_NEAR(transform->getPosition()->distance(btVector3(3, 1, -4)), 0.0f, 1e-6f);

    BTGatekeeper* keeper = BTGatekeeper::of(guard);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->postPosition, btVector3(3, 1, -4));
    // The spawn's third row is (1, 0, 0), while the facing read here has its x negated; the post
    // direction must follow the same convention.
    btVector3 facing;
    transform->getFrontFlipX(facing);
    EXPECT_NEAR(facing.x(), -1.0f, 1e-6f);
    EXPECT_NEAR((keeper->postDirection - btVector3(-1, 0, 0)).length(), 0.0f, 1e-6f);
    EXPECT_EQ(keeper->enemyData, entities.getComponent<EnemyDataComponent>(guard));
}

TEST_F(EntityFactoryEnemy, TwoGuardsInARowHaveNamesOfTheirOwn) {
    Matrix spawn;
    matrixIdentity(&spawn);
    Entity* first = EntityFactory::getInstance().createEnemy(spawn);
    // _41 is the x of the position row, so the second guard's post must come from its own spawn
    // and not from the first one's.
    spawn._41 = 5;
    Entity* second = EntityFactory::getInstance().createEnemy(spawn);
    EXPECT_NE(first->name, second->name);
    EXPECT_EQ(entities.findEntityByName(first->name), nullptr);
    EXPECT_EQ(entities.findEntityByName(second->name), nullptr);
    EXPECT_EQ(BTGatekeeper::of(second)->postPosition, btVector3(5, 0, 0));
}
