// One frame of the cemetery at 800 x 600 as the game renders it after "Start" (the frame, the
// overlays, presented, the back buffer read back so the drawing is done), in the deferred draw
// mode and in the forward draw mode, and one pass of the whole game as its loop runs at 60
// frames a second (one fixed update of the World, then the deferred frame), in one run: "fps"
// is the game's passes per second, "update_ms" the update's share of a pass. Started from the build folder's bench/, it
// works in the game's run folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "platform/gfx/Device.h"
#include "support/CemeteryBench.h"

namespace gfx = platform::gfx;

namespace {

void frames(benchmark::State& state, int drawMode) {
    openCemetery("cemetery_frame_bench");
    DebugFlags::getInstance().drawMode = drawMode;
    for (auto _ : state) {
        application.render();
        finishFrame();
    }
    state.counters["models"] = double(DebugFlags::getInstance().drawnObjects) / double(state.iterations());
    DebugFlags::getInstance().drawnObjects = 0;
}

void deferredFrame(benchmark::State& state) { frames(state, 0); }
void forwardFrame(benchmark::State& state) { frames(state, 1); }

void gamePass(benchmark::State& state) {
    openCemetery("cemetery_frame_bench");
    DebugFlags::getInstance().drawMode = 0;
    double updateSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        application.update(1.0f / 60.0f);
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        application.render();
        finishFrame();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["update_ms"] = updateSeconds * 1e3 / double(state.iterations());
}

}  // namespace

BENCHMARK(deferredFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(forwardFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(gamePass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();
