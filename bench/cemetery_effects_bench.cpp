// What the cemetery's own effects cost: one game pass of the level at 800 x 600 as the game runs
// it after "Start" (a fixed update, then the deferred frame with its post effects, presented and
// read back so the drawing is done), with the level's lights, fires, fireflies, drifting fog and
// the fog pass over the picture; the same pass without the fog pass; and with the lights, the
// particles and the fog pass all off; each on its own, then the three side by side. Times are
// wall-clock; the CPU column is the main thread's, "all_cpu_ms" the whole process's per pass,
// the rasteriser's threads included. Started from the build folder's bench/, it works in the
// game's run folder.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "support/CemeteryBench.h"

namespace {

void passes(benchmark::State& state, bool lightsAndParticles, bool fog) {
    openCemetery("cemetery_effects_bench");
    DebugFlags& flags = DebugFlags::getInstance();
    flags.drawMode = 0;
    flags.lightsOn = lightsAndParticles;
    flags.particlesOn = lightsAndParticles;
    flags.fogOn = fog;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        application.update(1.0f / 60.0f);
        application.render();
        finishFrame();
    }
    state.counters["all_cpu_ms"] = (processCpuSeconds() - cpuStart) * 1e3 / double(state.iterations());
    EntityManager& entities = EntityManager::getInstance();
    state.counters["lights"] = double(entities.getComponents<LightComponent>().size());
    state.counters["effects"] = double(entities.getComponents<ParticleEffectComponent>().size());
    flags.lightsOn = flags.particlesOn = flags.fogOn = true;
}

void withLevelEffects(benchmark::State& state) { passes(state, true, true); }
void fogOff(benchmark::State& state) { passes(state, true, false); }
void lightsParticlesAndFogOff(benchmark::State& state) { passes(state, false, false); }

// The three side by side under the same load: each iteration runs one pass of each, timing
// each apart; the counters give their milliseconds and what the fog and the lights and
// particles add to a pass.
void sideBySide(benchmark::State& state) {
    openCemetery("cemetery_effects_bench");
    DebugFlags& flags = DebugFlags::getInstance();
    flags.drawMode = 0;
    auto pass = [&flags](bool lightsAndParticles, bool fog) {
        flags.lightsOn = flags.particlesOn = lightsAndParticles;
        flags.fogOn = fog;
        const auto start = std::chrono::steady_clock::now();
        application.update(1.0f / 60.0f);
        application.render();
        finishFrame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double all = 0, withoutFog = 0, bare = 0;
    for (auto _ : state) {
        all += pass(true, true);
        withoutFog += pass(true, false);
        bare += pass(false, false);
    }
    flags.lightsOn = flags.particlesOn = flags.fogOn = true;
    const double n = double(state.iterations());
    state.counters["all_ms"] = all * 1e3 / n;
    state.counters["fog_off_ms"] = withoutFog * 1e3 / n;
    state.counters["all_off_ms"] = bare * 1e3 / n;
    state.counters["fog_share"] = (all - withoutFog) / all;
    state.counters["lights_particles_share"] = (withoutFog - bare) / all;
}

}  // namespace

BENCHMARK(withLevelEffects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(fogOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(lightsParticlesAndFogOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(sideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40)->Repetitions(3);

BENCHMARK_MAIN();
