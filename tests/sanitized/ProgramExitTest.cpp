// The program's ends with a level's worth of objects alive (cached meshes and textures, entities
// whose bodies and character are in the physics world), run under AddressSanitizer and its leak
// checker: each end must release everything without touching freed memory, whichever manager the
// runtime destroys first.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cstdio>
#include <cstdlib>

#include "core/Application.h"
#include "core/DebugOutput.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/TextureManager.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "support/GameWindow.h"

// A memory error ends the process with a status of its own, apart from the game's 0 and 1.
extern "C" const char* __asan_default_options() { return "exitcode=86:detect_leaks=1"; }

namespace window = platform::window;

namespace {

// The translation goes into _41 and _42 of an identity matrix, so (0, -2) moves only y. The
// transform is added before returning, because the callers fetch it back with getComponent.
Entity* entityWithTransform(float x, float y) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    Matrix m;
    matrixIdentity(&m);
    m._41 = x;
    m._42 = y;
    entities.addComponent(new TransformComponent(entity, m), entity);
    return entity;
}

// The game as "Start" leaves it, then what loading a level leaves behind.
void startTheGameWithALevelAlive() {
    // A failed setup leaves through _Exit, which skips static destructors, with 90 or 91. Neither
    // equals the expected 0 or 1 nor the sanitizer's 86, so the status tells which stage stopped
    // the child.
    if (!openGameWindow()) std::_Exit(90);
    application.launcherRunning = false;

    CMesh* quad = MeshCache::getInstance().getMesh("quadmesh");
    TextureManager& textures = TextureManager::getInstance();
    if (!quad || !textures.getTexture("hardcoded/noise") || !textures.getTextureEx("hardcoded/logo", 320, 240))
        std::_Exit(91);

    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    Entity* box = entityWithTransform(0, 0);
    auto* boxTransform = entities.getComponent<TransformComponent>(box);
    btRigidBody* body =
        physics.createBox(boxTransform->localAsPhysicsTransform(), btVector3(0, 0, 0), btVector3(1, 1, 1), 1);
    entities.addComponent(new RigidbodyComponent(box, body), box);
    // The body is built from the transform's starting pose; only then is the body's own world
    // transform, which Bullet returns by reference, given to the transform. The player below
    // follows the same order through its ghost object.
    boxTransform->shareStorage(body->getWorldTransform());

    Entity* ground = entityWithTransform(0, -2);
    btRigidBody* groundBody = physics.createStaticTriangleMesh(
        entities.getComponent<TransformComponent>(ground)->localAsPhysicsTransform(), *quad, 0);
    entities.addComponent(new RigidbodyComponent(ground, groundBody), ground);

    Entity* player = entityWithTransform(3, 1);
    auto* playerTransform = entities.getComponent<TransformComponent>(player);
    btKinematicCharacterController* controller = physics.createCharacterController(
        playerTransform->localAsPhysicsTransform(), btVector3(0, 0, 0), btVector3(0.4f, 1, 0.4f), 8, -1, 1);
    entities.addComponent(new CharacterControllerComponent(player, controller), player);
    playerTransform->shareStorage(controller->getGhostObject()->getWorldTransform());
    // A step of 1/60 s with a fixed substep of 1/60 s and a limit of one substep simulates one
    // tick, so the world has run with these objects before the exit.
    physics.getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
}

// Reports of AddressSanitizer and LeakSanitizer both carry this word on standard error.
const auto noMemoryError = ::testing::Not(::testing::HasSubstr("Sanitizer"));

class ProgramExit : public ::testing::Test {
protected:
    // The threadsafe style starts the test program afresh for the child, so the managers there
    // begin without state from the parent process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Escape is pressed before winMain is entered. std::exit then passes on winMain's result and runs
// the static destructors, which a plain _exit would skip.
TEST_F(ProgramExit, EscapeInTheGameEndsTheMainLoopAndTheProcessCleanly) {
    EXPECT_EXIT(
        {
            startTheGameWithALevelAlive();
            window::simulateKey(window::key::Escape, true);
            std::exit(application.winMain());
        },
        ::testing::ExitedWithCode(0), noMemoryError);
}

// The child has no exit call of its own: fatalError must end it with 1, and if it returned, the
// death test would fail. The hook prints to standard error, the stream noMemoryError searches.
TEST_F(ProgramExit, AFatalErrorEndsWithOneAndReleasesEverythingOnTheWayOut) {
    EXPECT_EXIT(
        {
            startTheGameWithALevelAlive();
            window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
            });
            fatalError("No se ha encontrado el archivo scenes/x.xml o bien contiene errores");
        },
        ::testing::ExitedWithCode(1), noMemoryError);
}

}  // namespace
