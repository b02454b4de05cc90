// One AnimationSystem update of thirty animated characters: the player (cycles, an action, the
// look-at chain and the aiming arm), twenty-six guards of the three guard models walking,
// idling or unsheathing with their look-at chains, the crow, the goddess and a door. Reported
// beside the time per update: its share of the 1/60 s step budget.
//
// The sample characters and the kill cameras are read from the build's run folder (beside this
// program's folder), copied to a scratch folder first.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "graphics/camera/CameraComponent.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/AnimationSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr float stepSeconds = 1.0f / 60.0f;

// The scratch folder with the characters, made the working folder.
void prepareCharacters(const std::vector<std::string>& names) {
    fs::path runFolder = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "run";
    fs::path scratch = fs::temp_directory_path() / "duskwend-animation-bench";
    fs::remove_all(scratch);
    for (const std::string& name : names) {
        fs::path target = scratch / "data" / "characters" / name;
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(runFolder / "data" / "characters" / name))
            if (entry.path().extension() != ".mesh") fs::copy_file(entry.path(), target / entry.path().filename());
    }
    fs::copy_file(runFolder / "data" / "kill_cameras.xml", scratch / "data" / "kill_cameras.xml");
    fs::current_path(scratch);
}

AnimationComponent* place(const std::string& model, const std::string& tag, float x, float z) {
    EntityManager& entities = EntityManager::getInstance();
    Entity* entity = entities.createEntity();
    entity->tag = tag;
    Matrix m;
    matrixIdentity(&m);
    m._41 = x;
    m._43 = z;
    entities.addComponent(new TransformComponent(entity, m), entity);
    auto* animation = new AnimationComponent(entity, model);
    entities.addComponent(animation, entity);
    return animation;
}

void AnimationUpdateOfThirtyCharacters(benchmark::State& state) {
    prepareCharacters({"shadow", "xu", "xu_farolillo", "xu_shield", "raven", "goddess", "animesh_door"});
    // No graphics device here: the meshes do not load, and say so; the animation does not need them.
    int quiet = open("/dev/null", O_WRONLY), saved = dup(2);
    dup2(quiet, 2);

    std::vector<AnimationComponent*> guards;
    AnimationComponent* player = place("shadow", "PLAYER", 0, 0);
    player->blendCycle("aimming", 1.0f, 0.0f);
    player->blendCycle("walk_legs", 1.0f, 0.0f);
    player->fadeInLookAt(0.0f);
    player->fadeInArmIk(0.0f);
    const char* models[] = {"xu", "xu_farolillo", "xu_shield"};
    const char* cycles[] = {"walk", "idle", "idle_caution", "caution"};
    for (int i = 0; i < 26; ++i) {
        AnimationComponent* guard = place(models[i % 3], "ENEMY", float(i % 6) * 3.0f - 7.5f, float(i / 6) * 3.0f + 2.0f);
        guard->blendCycle(cycles[i % 4], 1.0f, 0.0f);
        guard->fadeInLookAt(0.0f);
        guard->blendLookAtTo(btVector3(0, 1.6f, 0), 1.0f);
        guards.push_back(guard);
    }
    place("raven", "CROW", 2, -2)->blendCycle("fly", 1.0f, 0.0f);
    place("goddess", "GODDESS", -2, -2)->blendCycle("flying", 1.0f, 0.0f);
    place("animesh_door", "ANIMATED", 0, -6);

    // The active camera looks on from behind the player.
    Entity* cameraEntity = EntityManager::getInstance().createEntity();
    auto* camera = new CameraComponent(cameraEntity, Camera::NoController, Vector4(0, 2, -4, 0), Vector4(0, 1, 4, 0),
                                       50.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    EntityManager::getInstance().addComponent(camera, cameraEntity);
    camera->camera.frustum.setFromMatrix(camera->camera.viewProjection);
    CameraSystem::getInstance().setActiveCamera(cameraEntity);
    AnimationSystem& system = AnimationSystem::getInstance();
    dup2(saved, 2);

    int update = 0;
    for (auto _ : state) {
        // Every second some guard starts drawing its sword and the player its summon, so actions
        // come and go as in play.
        if (++update % 60 == 0) {
            guards[size_t(update / 60) % guards.size()]->executeAction("unsheathe", 0.5f, 0.3f, 1.0f, false);
            player->executeAction("summon", 0.5f, 0.5f, 1.0f, false);
        }
        system.update(stepSeconds);
    }
    state.counters["share_of_step_budget"] =
        benchmark::Counter(stepSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    CameraSystem::getInstance().setActiveCamera(nullptr);
    EntityManager::getInstance().destroyAllEntities();
}
BENCHMARK(AnimationUpdateOfThirtyCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
