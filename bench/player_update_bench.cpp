// One update of the player's automaton as the World runs it, with its locomotion and shadow
// actions: the visibility under a moon, a torch and a shadow volume, the walk toward the
// camera's view, the look-at, the footsteps by ground, and (every other update) a step of the
// aiming stance with its camera ray, target checks and landing search. Reported beside the time
// per update: its share of the 1/60 s step budget.
//
// The player's character and the kill cameras are read from the build's run folder (beside this
// program's folder), copied to a scratch folder first. Without a graphics device the player's
// mesh is a bare one sized as the levels size it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <filesystem>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/physics/RigidbodyComponent.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/AutomatComponent.h"
#include "gameplay/player/AutomatSystem.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "gameplay/player/ShadowSystem.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/render/ModelComponent.h"

namespace fs = std::filesystem;

namespace {

constexpr float stepSeconds = 1.0f / 60.0f;

void prepareData() {
    fs::path runFolder = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "run";
    fs::path scratch = fs::temp_directory_path() / "duskwend-player-bench";
    fs::remove_all(scratch);
    for (const char* name : {"shadow", "shadow_snake", "shadow_stele"}) {
        fs::path target = scratch / "data" / "characters" / name;
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(runFolder / "data" / "characters" / name))
            if (entry.path().extension() != ".mesh") fs::copy_file(entry.path(), target / entry.path().filename());
    }
    fs::copy_file(runFolder / "data" / "kill_cameras.xml", scratch / "data" / "kill_cameras.xml");
    fs::current_path(scratch);
}

btTransform at(float x, float y, float z) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(x, y, z));
    return t;
}

// The player as the scene loader makes it: transform, model, character, controller, automaton.
Entity* makePlayer(CMesh& mesh) {
    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    Entity* player = entities.createEntity();
    player->name = "player";
    player->tag = "PLAYER";
    Matrix placement;
    matrixTranslation(&placement, 0, 1, 3);
    auto* transform = new TransformComponent(player, placement);
    entities.addComponent(transform, player);
    auto* model = new ModelComponent(player);
    entities.addComponent(model, player);
    auto* animation = new AnimationComponent(player, "shadow");
    entities.addComponent(animation, player);
    model->setCharacter(animation->getCharacter());
    mesh.boundsHalfExtents = Vector3(0.54f, 0.9f, 0.3f);
    model->setMesh(&mesh);
    btKinematicCharacterController* controller = physics.createCharacterController(
        transform->localAsPhysicsTransform(), btVector3(0, 0, 0), btVector3(0.54f, 0.9f, 0.3f),
        PhysicsSystem::characterGroup, -1, 1);
    PhysicsSystem::setCharacterGravity(controller, 9.0f, 0.001f);
    entities.addComponent(new CharacterControllerComponent(player, controller), player);
    transform->shareStorage(controller->getGhostObject()->getWorldTransform());
    World::getInstance()->setPlayer(player);
    entities.addComponent(new AutomatComponent(player), player);
    return player;
}

void PlayerAutomatonUpdate(benchmark::State& state) {
    prepareData();
    // No graphics device here: the meshes do not load, and say so; the update does not draw.
    int quiet = open("/dev/null", O_WRONLY), saved = dup(2);
    dup2(quiet, 2);
    setenv("ALSOFT_DRIVERS", "null", 1);
    SoundSystem::getInstance();

    EntityManager& entities = EntityManager::getInstance();
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    // The ground, of two surfaces, and a wall.
    btRigidBody* grass = physics.createBox(at(0, -0.5f, 4), btVector3(0, 0, 0), btVector3(10, 0.5f, 4), 0);
    btRigidBody* stone = physics.createBox(at(0, -0.5f, -4), btVector3(0, 0, 0), btVector3(10, 0.5f, 4), 0);
    physics.createBox(at(-4, 2, 0), btVector3(0, 0, 0), btVector3(0.2f, 2, 8), 0);
    SoundSystem::getInstance().setFootstepSound(grass, "grass");
    SoundSystem::getInstance().setFootstepSound(stone, "stone");

    const Vector3 eye(0, 2.5f, 6), target(0, 0, 0);
    EntityFactory& factory = EntityFactory::getInstance();
    Entity* cameraEntity = factory.createCamera(Camera::ThirdPerson, &eye, &target, 65, 4.0f / 3.0f, 0.25f, 300);
    CameraSystem& cameras = CameraSystem::getInstance();
    cameras.setGameplayCamera(cameraEntity);
    cameras.setActiveCamera(cameraEntity);
    CMesh mesh;
    Entity* player = makePlayer(mesh);
    Camera* camera = CameraSystem::getCamera(cameraEntity);
    auto* controller = dynamic_cast<CameraController3rd*>(camera->controller);
    controller->setTarget(player);
    controller->reset();
    factory.createDirectionalLight(Vector3(0.3f, -1, 0.2f), Vector4(1, 1, 1, 1), 1.0f);
    factory.createPointLight(Vector4(3, 1, 0, 1), Vector4(1, 0.6f, 0.3f, 1), 1.0f, 2.5f, true);
    ShadowSystem::getInstance().createShadow(Vector3(-1, 0, 1), Vector3(0, 1, 0));
    auto* shadow = entities.getComponent<ShadowActionsComponent>(player);
    AutomatSystem& automata = AutomatSystem::getInstance();
    dup2(saved, 2);

    int update = 0;
    for (auto _ : state) {
        camera->update(stepSeconds);
        automata.update(stepSeconds);
        if (++update % 2 == 0) {
            shadow->enableAiming();
            shadow->updateAim(stepSeconds, false);
            shadow->disableAiming();
        }
        physics.getWorld()->stepSimulation(stepSeconds, 1, stepSeconds);
    }
    state.counters["share_of_step_budget"] =
        benchmark::Counter(stepSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    CameraSystem::getInstance().setActiveCamera(nullptr);
    World::getInstance()->setPlayer(nullptr);
    entities.destroyAllEntities();
    physics.clear();
}
BENCHMARK(PlayerAutomatonUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
