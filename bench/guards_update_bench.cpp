// One World update of the village with thirty guards: the level's own five and twenty-five more
// standing in a ring around the player and facing it, so that their trees test their sight
// (rays against the physics world) every step, they grow suspicious, chase along their paths
// and strike, the player dies and is reborn, and the guards animate. Reported beside the time
// per update: its share of the 1/60 s step budget; and the guards' trees alone. Started from the build folder's bench/, it
// works in the game's run folder, with a device (run it under Xvfb).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Application.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "gameplay/EntityFactory.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "platform/math/Matrix.h"

namespace {

constexpr float stepSeconds = 1.0f / 60.0f;
constexpr int extraGuards = 25;

void openVillage() {
    static bool open = false;
    if (open) return;
    std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run");
    World::getInstance()->levelName = "aldea";
    application.width = 320;
    application.height = 240;
    application.fullscreen = 0;
    application.gameRunning = true;
    application.initD3D();
    if (!application.device) {
        std::fprintf(stderr, "guards_update_bench: no display or device (run under Xvfb)\n");
        std::exit(1);
    }
    application.update(stepSeconds);  // the level's load
    EntityManager& entities = EntityManager::getInstance();
    const btVector3 centre = entities.getPlayerPosition();
    for (int i = 0; i < extraGuards; ++i) {
        const float angle = 6.2831853f * float(i) / extraGuards;
        const float radius = 6.0f + float(i % 4) * 4.0f;
        const float x = centre.x() + radius * std::sin(angle), z = centre.z() + radius * std::cos(angle);
        // Facing the player: a guard looks along its front row with x negated.
        const float s = std::sin(angle), c = std::cos(angle);
        const Matrix spawn(-c, 0, -s, 0, 0, 1, 0, 0, s, 0, -c, 0, x, centre.y(), z, 1);
        EntityFactory::getInstance().createEnemy(spawn);
    }
    open = true;
}

void villageUpdateWithThirtyGuards(benchmark::State& state) {
    openVillage();
    World& world = *World::getInstance();
    const int guards = int(EntityManager::getInstance().getComponents<EnemyDataComponent>().size());
    for (auto _ : state) world.update(stepSeconds);
    state.counters["guards"] = guards;
    state.counters["share_of_step_budget"] =
        benchmark::Counter(stepSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The guards' part of it alone: the behaviour-tree system's update (the trees, the sight and
// hearing tests with their rays, the path following, the guards' shading).
void guardTreesOfTheVillage(benchmark::State& state) {
    openVillage();
    BTSystem& system = BTSystem::getInstance();
    for (auto _ : state) system.update(stepSeconds);
    state.counters["share_of_step_budget"] =
        benchmark::Counter(stepSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(villageUpdateWithThirtyGuards)->Unit(benchmark::kMicrosecond)->MinTime(5.0)->Repetitions(3);
BENCHMARK(guardTreesOfTheVillage)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();
