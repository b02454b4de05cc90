// What the cemetery's own effects cost: one game pass of the level at 800 x 600 as the game runs
// it after "Start" (a fixed update, then the deferred frame with its post effects, presented and
// read back so the drawing is done), with the level's lights, fires, fireflies, drifting fog and
// the fog pass over the picture; the same pass without the fog pass; and with the lights, the
// particles and the fog pass all off, in one run. Times are wall-clock; the CPU column is the
// main thread's, "all_cpu_ms" the whole process's per pass, the rasteriser's threads included.
// Started from the build folder's bench/, it works in the game's run folder.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK(withLevelEffects)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(fogOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(lightsParticlesAndFogOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();
