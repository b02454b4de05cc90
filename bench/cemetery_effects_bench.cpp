// What the cemetery's own effects cost: one game pass of the level at 800 x 600 as the game runs
// it after "Start" (a fixed update, then the deferred frame with its post effects, presented and
// read back so the drawing is done), with the level's lights, fires, fireflies and drifting fog,
// and the same pass with the lights and the particles switched off, in one run. Started from the
// build folder's bench/, it works in the game's run folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "platform/gfx/Device.h"
#include "support/CemeteryBench.h"

namespace gfx = platform::gfx;

namespace {

void passes(benchmark::State& state, bool effects) {
    openCemetery("cemetery_effects_bench");
    DebugFlags& flags = DebugFlags::getInstance();
    flags.drawMode = 0;
    flags.lightsOn = effects;
    flags.particlesOn = effects;
    for (auto _ : state) {
        application.update(1.0f / 60.0f);
        application.render();
        finishFrame();
    }
    EntityManager& entities = EntityManager::getInstance();
    state.counters["lights"] = double(entities.getComponents<LightComponent>().size());
    state.counters["effects"] = double(entities.getComponents<ParticleEffectComponent>().size());
}

void withLevelEffects(benchmark::State& state) { passes(state, true); }
void lightsAndParticlesOff(benchmark::State& state) { passes(state, false); }

}  // namespace

BENCHMARK(withLevelEffects)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(lightsAndParticlesOff)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();
