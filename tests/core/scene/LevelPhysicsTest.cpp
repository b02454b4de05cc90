// Bodies and characters made by a level file's physics elements on real meshes: each shape
// with the sizes and mass the bounds give, which bodies carry their entity, collision groups,
// footstep surfaces, elements on entities that lack what they need, and a character walking
// into a trigger of the loaded level.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/scene/TSceneManager.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/render/ModelComponent.h"
#include "platform/window/Window.h"

namespace {

constexpr float step = 1.0f / 60.0f;

class LevelPhysics : public GraphicsTestDevice {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        GraphicsTestDevice::SetUp();
        entities.destroyAllEntities();
        physics.clear();
        World::getInstance()->player = nullptr;
    }
    void TearDown() override {
        World::getInstance()->player = nullptr;
        TriggerSystem::getInstance().clearRemovals();
        entities.destroyAllEntities();
        physics.clear();
        GraphicsTestDevice::TearDown();
    }

    // The objects inside a cemetery scene, on the lines after it; their meshes come from the
    // level's folder.
    static bool read(const std::string& objects) {
        std::istringstream stream("<scene subFile=\"cementerio\" nav=\"cementerio_nav.xml\">\n" + objects + "</scene>");
        return TSceneManager::getInstance()->xmlParseStream(stream, "test.xml");
    }
    bool load(const std::string& objects) {
        testing::internal::CaptureStderr();
        bool ok = read(objects);
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    void stepWorld(int times) {
        for (int i = 0; i < times; ++i) physics.getWorld()->stepSimulation(step, 1, step);
    }
    Entity* named(const std::string& name) { return entities.findEntityByName(name); }
    RigidbodyComponent* bodyOf(const std::string& name) { return entities.getComponent<RigidbodyComponent>(named(name)); }
    TransformComponent* transformOf(const std::string& name) {
        return entities.getComponent<TransformComponent>(named(name));
    }

    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    std::string messages;
};

// An object at (x, 0, z), turned a quarter about the vertical, with the grave slab's mesh
// measured by the bounds 0 0 0 2 4 4: centre (1, 2, 2), half extents (1, 2, 2) of length 3.
std::string measuredObject(const std::string& name, float x, const std::string& physicsElement) {
    return "<obj><name>" + name + "</name><transform>0 0 -1 0 1 0 1 0 0 " + std::to_string(x) +
           " 0 5</transform><model><mesh>tumba</mesh><aabb>0 0 0 2 4 4</aabb></model>" + physicsElement + "</obj>";
}

struct ShapeCase {
    const char* name;
    const char* element;
    int shapeType;       // of the bare shape, inside the compound when there is one
    bool compound;
    float mass;
    bool carriesEntity;  // the entity's matrix is the body's transform
};

}  // namespace

TEST_F(LevelPhysics, EveryShapeIsMadeWithTheSizesAndMassTheBoundsGive) {
    const ShapeCase cases[] = {
        {"box", "<physics shape=\"BOX\" static=\"false\"/>", BOX_SHAPE_PROXYTYPE, true, 3, true},
        {"fixed_box", "<physics shape=\"BOX\"/>", BOX_SHAPE_PROXYTYPE, true, 0, true},
        {"true_box", "<physics shape=\"BOX\" static=\"true\"/>", BOX_SHAPE_PROXYTYPE, true, 0, true},
        {"sphere", "<physics shape=\"SPHERE\" static=\"no\"/>", SPHERE_SHAPE_PROXYTYPE, true, 3, true},
        {"capsule", "<physics shape=\"CAPSULE\" static=\"false\"/>", CAPSULE_SHAPE_PROXYTYPE, true, 3, true},
        {"plane", "<physics shape=\"PLANE\" static=\"false\"/>", STATIC_PLANE_PROXYTYPE, false, 0, true},
        {"hull", "<physics shape=\"CONVEX_MESH\" static=\"false\"/>", CONVEX_HULL_SHAPE_PROXYTYPE, false, 3, true},
        // The physics library cannot move a triangle mesh: it stays static whatever the file says.
        {"concave", "<physics shape=\"CONCAVE_MESH\" static=\"false\"/>", TRIANGLE_MESH_SHAPE_PROXYTYPE, false, 0, true},
        {"scenery", "<physics static=\"false\"/>", TRIANGLE_MESH_SHAPE_PROXYTYPE, false, 0, false},
    };
    std::string objects;
    float x = 0;
    for (const ShapeCase& c : cases) objects += measuredObject(c.name, x += 20, c.element);
    objects += measuredObject("unknown", x += 20, "<physics shape=\"TRIANGLE\" static=\"false\"/>");
    ASSERT_TRUE(load(objects));
    EXPECT_EQ(messages, "");

    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigidbodyComponent* rigidbody = bodyOf(c.name);
        ASSERT_NE(rigidbody, nullptr);
        btRigidBody* body = rigidbody->body;
        ASSERT_TRUE(physics.isInWorld(body));
        EXPECT_FLOAT_EQ(body->getInvMass(), c.mass > 0 ? 1.0f / c.mass : 0.0f);
        EXPECT_EQ(body->isStaticObject(), c.mass == 0);

        btCollisionShape* shape = body->getCollisionShape();
        ASSERT_EQ(shape->isCompound(), c.compound);
        if (c.compound) {
            auto* compound = static_cast<btCompoundShape*>(shape);
            ASSERT_EQ(compound->getNumChildShapes(), 1);
            // The mesh's centre is the offset.
            EXPECT_EQ(compound->getChildTransform(0).getOrigin(), btVector3(1, 2, 2));
            shape = compound->getChildShape(0);
        }
        EXPECT_EQ(shape->getShapeType(), c.shapeType);

        TransformComponent* transform = transformOf(c.name);
        EXPECT_EQ(transform->local == reinterpret_cast<Matrix*>(&body->getWorldTransform()), c.carriesEntity);
        btTransform placed;  // the placement as the transform keeps it: the physics layout
        std::memcpy(static_cast<void*>(&placed), &transform->initial, sizeof placed);
        if (c.shapeType == STATIC_PLANE_PROXYTYPE) {
            // A plane keeps to the horizontal through the entity's position, whatever its turn.
            EXPECT_EQ(body->getWorldTransform().getBasis(), btMatrix3x3::getIdentity());
            EXPECT_EQ(static_cast<btStaticPlaneShape*>(shape)->getPlaneNormal(), btVector3(0, 1, 0));
        } else {
            // Every other body starts at the entity's placement, turn included.
            EXPECT_EQ(body->getWorldTransform().getBasis(), placed.getBasis());
            EXPECT_NEAR(placed.getBasis().getColumn(2).dot(btVector3(1, 0, 0)), 1.0f, 1e-6f);  // front to +x
        }
        EXPECT_EQ(body->getWorldTransform().getOrigin().distance(placed.getOrigin()), 0.0f);
    }
    auto bare = [&](const char* name) {
        btCollisionShape* shape = bodyOf(name)->body->getCollisionShape();
        return static_cast<btCompoundShape*>(shape)->getChildShape(0);
    };
    EXPECT_EQ(static_cast<btBoxShape*>(bare("box"))->getHalfExtentsWithMargin(), btVector3(1, 2, 2));
    EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(bare("sphere"))->getRadius(), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<btCapsuleShape*>(bare("capsule"))->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<btCapsuleShape*>(bare("capsule"))->getHalfHeight(), 1.0f);
    // The mesh bodies draw their model without an offset.
    for (const char* name : {"hull", "concave"}) {
        Matrix* offset = entities.getComponent<ModelComponent>(named(name))->getOffsetMatrix();
        ASSERT_NE(offset, nullptr) << name;
        Matrix identity;
        matrixIdentity(&identity);
        EXPECT_EQ(std::memcmp(offset, &identity, sizeof identity), 0) << name;
    }
    EXPECT_EQ(entities.getComponent<ModelComponent>(named("scenery"))->getOffsetMatrix(), nullptr);
    EXPECT_EQ(bodyOf("unknown"), nullptr);
}

TEST_F(LevelPhysics, AMovingBodyCarriesItsModelAndTheSceneryMeshLeavesItsEntityBe) {
    ASSERT_TRUE(load(measuredObject("box", 0, "<physics shape=\"BOX\" static=\"false\"/>") +
                     measuredObject("scenery", 20, "<physics/>") +
                     measuredObject("lift", 40, "<physics shape=\"BOX\" kinematic=\"true\"/>") +
                     measuredObject("unknown", 60, "<physics shape=\"TRIANGLE\" kinematic=\"true\"/>")));
    btRigidBody* box = bodyOf("box")->body;
    box->activate(true);
    box->setLinearVelocity(btVector3(0, 0, 3));
    stepWorld(30);
    // Half a second at 3 units a second: the entity went along, seen through its own matrix.
    EXPECT_NEAR(transformOf("box")->getPosition()->z(), 6.5f, 0.05f);
    EXPECT_NEAR(transformOf("box")->getPosition()->x(), 0.0f, 1e-4f);

    btRigidBody* scenery = bodyOf("scenery")->body;
    btTransform moved = scenery->getWorldTransform();
    moved.setOrigin(btVector3(20, 3, 5));
    scenery->setWorldTransform(moved);
    stepWorld(1);
    EXPECT_EQ(transformOf("scenery")->getPosition()->distance(btVector3(20, 0, 5)), 0.0f);

    btRigidBody* lift = bodyOf("lift")->body;
    EXPECT_TRUE(lift->isKinematicObject());
    EXPECT_EQ(lift->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(bodyOf("unknown"), nullptr);  // nothing to make kinematic
}

TEST_F(LevelPhysics, CollisionTypesSetTheGroupAndOpenTheMask) {
    struct Case {
        const char* text;
        int group;
    };
    // Without a type a static body keeps the world's default: group 2, every group but its own.
    const Case cases[] = {{"VISIBLE_GEOM", 2}, {"INVISIBLE_GEOM", 4}, {"FORBIDDEN", 16}, {"SOLID", 2}};
    std::string objects = measuredObject("untyped", -20, "<physics shape=\"BOX\"/>");
    float x = 0;
    for (const Case& c : cases)
        objects += measuredObject(c.text, x += 20, std::string("<physics shape=\"BOX\"/><col_type>") + c.text + "</col_type>");
    ASSERT_TRUE(load(objects));
    btBroadphaseProxy* untyped = bodyOf("untyped")->body->getBroadphaseHandle();
    EXPECT_EQ(untyped->m_collisionFilterGroup, 2);
    EXPECT_EQ(untyped->m_collisionFilterMask, -3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        btBroadphaseProxy* entry = bodyOf(c.text)->body->getBroadphaseHandle();
        EXPECT_EQ(entry->m_collisionFilterGroup, c.group);
        EXPECT_EQ(entry->m_collisionFilterMask, -1);
    }

    // What the groups mean to the game's rays, across each box (x from the box's centre).
    auto across = [&](const char* name, short mask) {
        btVector3 centre = *transformOf(name)->getPosition() + btVector3(2, 2, 1);
        return physics.rayTest(centre - btVector3(0, 0, 10), centre + btVector3(0, 0, 10), mask);
    };
    EXPECT_TRUE(across("VISIBLE_GEOM", PhysicsSystem::lightRayMask));
    EXPECT_FALSE(across("INVISIBLE_GEOM", PhysicsSystem::sightRayMask));
    EXPECT_TRUE(across("INVISIBLE_GEOM", PhysicsSystem::movementRayMask));
    EXPECT_FALSE(across("FORBIDDEN", PhysicsSystem::lightRayMask));
    EXPECT_TRUE(across("FORBIDDEN", PhysicsSystem::sightRayMask));
}

TEST_F(LevelPhysics, FootstepSurfacesGoWithTheirBodies) {
    ASSERT_TRUE(load("<obj><name>suelo</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>"
                     "<model><mesh>suelo</mesh></model><physics/><steps>grass</steps></obj>"
                     "<obj><name>slab</name><transform>1 0 0 0 1 0 0 0 1 10 0 10</transform>"
                     "<model><mesh>tumba</mesh></model><physics shape=\"BOX\"/></obj>"
                     "<obj><name>ghost</name><transform>1 0 0 0 1 0 0 0 1 5 0 5</transform><steps>wood</steps></obj>"));
    SoundSystem& sound = SoundSystem::getInstance();
    auto below = [&](float x, float z) {
        Matrix m;
        matrixIdentity(&m);
        m._41 = x;
        m._42 = 2;
        m._43 = z;
        TransformComponent probe(nullptr, m);
        return sound.getFootstepSound(&probe);
    };
    EXPECT_EQ(below(-5, -5), "grass");
    EXPECT_EQ(below(10, 10), "");      // the slab has no surface of its own
    EXPECT_EQ(below(100, 100), "NULL");  // off the ground
    EXPECT_EQ(sound.footstepSounds.size(), 1u);  // the entity without a body got none
}

TEST_F(LevelPhysics, ElementsOnEntitiesWithoutWhatTheyNeedAreSkipped) {
    ASSERT_TRUE(load("<obj><name>unplaced</name><model><mesh>tumba</mesh></model><physics shape=\"BOX\"/></obj>"
                     "<obj><name>unseen</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>"
                     "<physics shape=\"CHARACTER\"/><col_type>VISIBLE_GEOM</col_type><steps>grass</steps></obj>"
                     "<obj><name>meshless</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>"
                     "<model><mesh>nada</mesh></model><physics/></obj>"
                     "<obj><name>floor</name><transform>1 0 0 0 1 0 0 0 1 0 -1 0</transform>"
                     "<physics shape=\"PLANE\"/></obj>"));
    EXPECT_NE(messages.find("physics of unplaced: the entity has no transform"), std::string::npos) << messages;
    EXPECT_NE(messages.find("physics of unseen: the entity has no model"), std::string::npos) << messages;
    EXPECT_NE(messages.find("physics of meshless: the entity has no mesh"), std::string::npos) << messages;
    for (const char* name : {"unplaced", "unseen", "meshless"}) {
        EXPECT_EQ(bodyOf(name), nullptr) << name;
        EXPECT_EQ(entities.getComponent<CharacterControllerComponent>(named(name)), nullptr) << name;
    }
    EXPECT_EQ(World::getInstance()->player, nullptr);
    // A plane needs nothing but a place.
    ASSERT_NE(bodyOf("floor"), nullptr);
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 1);
}

TEST_F(LevelPhysics, TheCharacterFallsDownAndTheLevelsPlayerIsKnown) {
    ASSERT_TRUE(load("<obj><name>suelo</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>"
                     "<model><mesh>suelo</mesh></model><physics/></obj>"
                     "<obj><name>guard</name><type>ENEMY</type><transform>1 0 0 0 1 0 0 0 1 5 2 0</transform>"
                     "<model><character>shadow</character></model><physics shape=\"CHARACTER\"/></obj>"
                     "<obj><name>player</name><type>PLAYER</type><transform>-1 0 0 0 1 0 0 0 -1 0 2 0</transform>"
                     "<model><character>shadow</character><aabb>-0.3 -0.7 -0.16 0.3 1.1 0.16</aabb></model>"
                     "<physics shape=\"CHARACTER\"/></obj>"));
    Entity* player = named("player");
    EXPECT_EQ(World::getInstance()->player, player);  // the guard is a character but no player
    btKinematicCharacterController* controller =
        entities.getComponent<CharacterControllerComponent>(player)->controller;
    ASSERT_NE(controller, nullptr);
    btPairCachingGhostObject* ghost = controller->getGhostObject();
    auto* capsule = static_cast<btCapsuleShape*>(ghost->getCollisionShape());
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.3f);
    EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 0.36f);  // 0.8 of the half extent 0.9
    EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterGroup, PhysicsSystem::characterGroup);
    EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterMask, -1);
    EXPECT_EQ(controller->getGravity(), btVector3(0, -9, 0));
    EXPECT_EQ(controller->getUp(), btVector3(0, 1, 0));
    EXPECT_FLOAT_EQ(controller->getStepHeight(), 0.001f);
    TransformComponent* transform = transformOf("player");
    EXPECT_EQ(transform->local, reinterpret_cast<Matrix*>(&ghost->getWorldTransform()));

    // Down onto the ground and at rest there, upright and facing the way it was placed.
    stepWorld(120);
    float settled = transform->getPosition()->y();
    stepWorld(120);
    EXPECT_TRUE(controller->onGround());
    EXPECT_NEAR(transform->getPosition()->y(), settled, 1e-3f);
    EXPECT_NEAR(settled, 0.66f, 0.05f);
    EXPECT_NEAR(ghost->getWorldTransform().getBasis().getColumn(1).dot(btVector3(0, 1, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(ghost->getWorldTransform().getBasis().getColumn(2).dot(btVector3(0, 0, -1)), 1.0f, 1e-5f);
}

// A placement the reader refuses keeps the default one: a character is still made, at the origin
// and unturned, and nothing that is not a number reaches the physics. The player is not played
// from there, off the level's ground: the program ends with the message box that names the file
// and line of the player's placement.
TEST_F(LevelPhysics, APlacementThatIsNotFiniteLeavesACharacterAtTheOriginAndEndsTheProgramForThePlayer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto character = [](const std::string& name, const std::string& type, const std::string& position) {
        return "<obj><name>" + name + "</name><type>" + type + "</type><transform>-1 0 0 0 1 0 0 0 -1 " + position +
               "</transform><model><character>shadow</character>"
               "<aabb>-0.3 -0.7 -0.16 0.3 1.1 0.16</aabb></model><physics shape=\"CHARACTER\"/></obj>\n";
    };
    for (const char* position : {"0 nan 16", "1e39 1 16", "0 1 -inf"}) {
        SCOPED_TRACE(position);
        entities.destroyAllEntities();
        physics.clear();
        World::getInstance()->player = nullptr;
        ASSERT_TRUE(load(character("guard", "ENEMY", position)));
        Entity* guard = named("guard");
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(entities.getComponent<CharacterControllerComponent>(guard), nullptr);
        EXPECT_NE(messages.find("test.xml:2: Level element <transform>"), std::string::npos) << messages;
        btKinematicCharacterController* controller = entities.getComponent<CharacterControllerComponent>(guard)->controller;
        const btTransform& ghost = controller->getGhostObject()->getWorldTransform();
        EXPECT_EQ(ghost.getOrigin().x(), 0.0f);
        EXPECT_EQ(ghost.getOrigin().y(), 0.0f);
        EXPECT_EQ(ghost.getOrigin().z(), 0.0f);
        EXPECT_TRUE(ghost.getBasis() == btMatrix3x3::getIdentity());
        stepWorld(60);
        const btVector3 at = *transformOf("guard")->getPosition();
        EXPECT_TRUE(std::isfinite(at.x()) && std::isfinite(at.y()) && std::isfinite(at.z()));

        // The same placement for the player, after the guard, on the third line.
        const std::string player = character("player", "PLAYER", position);
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                    std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
                });
                read(character("guard", "ENEMY", "0 1 16") + player);
            },
            ::testing::ExitedWithCode(1),
            "test.xml:3: Level element <transform>: the player \"player\" has no placement to start from; the program "
            "ends\n.*box <Error  :-\\(> <No se ha encontrado el archivo test.xml:3 o bien contiene errores>");
    }
}

TEST_F(LevelPhysics, ACharacterWalkingIntoATriggerOfTheLevelRunsItsCommand) {
    ASSERT_TRUE(load("<obj><name>suelo</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform>"
                     "<model><mesh>suelo</mesh></model><physics/></obj>"
                     "<obj><name>player</name><type>PLAYER</type><transform>1 0 0 0 1 0 0 0 1 0 1 0</transform>"
                     "<model><character>shadow</character><aabb>-0.3 -0.7 -0.16 0.3 1.1 0.16</aabb></model>"
                     "<physics shape=\"CHARACTER\"/></obj>"
                     "<obj><name>ahead</name><type>TRIGGER</type><transform>1 0 0 0 1 0 0 0 1 0 1 -6</transform>"
                     "<trigger_radius>2</trigger_radius><trigger_type>ONENTER</trigger_type>"
                     "<trigger_command>walkedIn = (walkedIn or 0) + 1</trigger_command></obj>"));
    LuaManager* lua = LuaManager::getInstance();
    ASSERT_TRUE(lua->runString("walkedIn = 0"));
    TriggerSystem& triggers = TriggerSystem::getInstance();
    triggers.elapsed = 0;
    btKinematicCharacterController* controller =
        entities.getComponent<CharacterControllerComponent>(named("player"))->controller;
    // The fixed updates of the world: the character's step, then the triggers' clock.
    auto update = [&](int times, const btVector3& walk) {
        controller->setWalkDirection(walk);
        for (int i = 0; i < times; ++i) {
            stepWorld(1);
            triggers.update(step);
        }
    };
    update(60, btVector3(0, 0, 0));
    EXPECT_TRUE(lua->runString("assert(walkedIn == 0)"));
    // Three units a second toward the trigger and through it, then back past its edge.
    update(180, btVector3(0, 0, -0.05f));
    EXPECT_LT(transformOf("player")->getPosition()->z(), -8.5f);
    EXPECT_TRUE(lua->runString("assert(walkedIn == 1)")) << lua->lastError;
    update(180, btVector3(0, 0, 0.05f));
    EXPECT_TRUE(lua->runString("assert(walkedIn == 2)")) << lua->lastError;
}
