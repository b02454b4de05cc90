// One frame of the cemetery at 800 x 600 as the game renders it once the intro after "Start" is
// over, the gameplay camera behind the born player (the frame, the overlays, presented, the back
// buffer read back so the drawing is done), in the deferred draw mode and in the forward draw mode;
// one pass of the whole game as its loop would run at 60 frames a second (one fixed update of the
// World, then the deferred frame, read back); and the executable's own main loop
// (Application::runPass on the real tick count, with the game window focused as a player's is),
// each on its own, then all of them side by side in one iteration for their ratios under the same
// load. Times are wall-clock; the CPU column is the main thread's, "all_cpu_ms" the whole process's
// per frame, the rasteriser's threads included. "fps" is frames per second of wall-clock time,
// "update_ms" the fixed updates' share of a frame and "updates" how many ran per frame. Started
// from the build folder's bench/, it works in the game's run folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/Application.h"
#include "core/StepClock.h"
#include "core/debug/DebugFlags.h"
#include "platform/clock/Clock.h"
#include "support/CemeteryBench.h"

namespace {

void countFrames(benchmark::State& state, double processSeconds) {
    const double frames = double(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["all_cpu_ms"] = processSeconds * 1e3 / frames;
}

void frames(benchmark::State& state, int drawMode) {
    openCemetery("cemetery_frame_bench");
    DebugFlags::getInstance().drawMode = drawMode;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        application.render();
        finishFrame();
    }
    countFrames(state, processCpuSeconds() - cpuStart);
    state.counters["models"] = double(DebugFlags::getInstance().drawnObjects) / double(state.iterations());
    DebugFlags::getInstance().drawnObjects = 0;
}

void deferredFrame(benchmark::State& state) { frames(state, 0); }
void forwardFrame(benchmark::State& state) { frames(state, 1); }

void gamePass(benchmark::State& state) {
    openCemetery("cemetery_frame_bench");
    DebugFlags::getInstance().drawMode = 0;
    double updateSeconds = 0;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        application.update(1.0f / 60.0f);
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        application.render();
        finishFrame();
    }
    countFrames(state, processCpuSeconds() - cpuStart);
    state.counters["update_ms"] = updateSeconds * 1e3 / double(state.iterations());
}

// Passes of the main loop until one renders a frame; the fixed steps it ran.
int renderedPass(StepClock& clock) {
    int steps;
    while ((steps = application.runPass(clock)) == -1 && application.gameRunning) {
    }
    return steps;
}

// One iteration is one pass of the main loop that rendered a frame, with the passes before it
// that only handled a window message. With the argument 1 the debug overlay is drawn, as a
// developer reading its frame rate sees the game.
void gameLoop(benchmark::State& state) {
    openCemetery("cemetery_frame_bench");
    const bool focused = focusGameWindow();
    DebugFlags& flags = DebugFlags::getInstance();
    flags.drawMode = 0;
    flags.debugMode = state.range(0) != 0;
    state.SetLabel(std::string(flags.debugMode ? "debug overlay" : "") +
                   (focused ? "" : " (the window did not get the focus)"));
    StepClock clock(platform::clock::getTickCount());
    renderedPass(clock);
    long updates = 0;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) updates += renderedPass(clock);
    countFrames(state, processCpuSeconds() - cpuStart);
    state.counters["updates"] = double(updates) / double(state.iterations());
    flags.debugMode = false;
}

// The cases above side by side under the same load, for their ratios on a machine whose load
// changes from one second to the next: each iteration draws a deferred frame, a forward frame,
// one whole-game pass and a few passes of the main loop (after one that takes in the time the
// others took), timing each apart.
void sideBySide(benchmark::State& state) {
    openCemetery("cemetery_frame_bench");
    const bool focused = focusGameWindow();
    DebugFlags& flags = DebugFlags::getInstance();
    auto timed = [](auto&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    constexpr int loopPasses = 4;
    double deferred = 0, forward = 0, pass = 0, loop = 0;
    long loopUpdates = 0;
    for (auto _ : state) {
        flags.drawMode = 0;
        deferred += timed([] {
            application.render();
            finishFrame();
        });
        flags.drawMode = 1;
        forward += timed([] {
            application.render();
            finishFrame();
        });
        flags.drawMode = 0;
        pass += timed([] {
            application.update(1.0f / 60.0f);
            application.render();
            finishFrame();
        });
        StepClock clock(platform::clock::getTickCount());
        renderedPass(clock);
        loop += timed([&] {
            for (int i = 0; i < loopPasses; ++i) loopUpdates += renderedPass(clock);
        });
    }
    const double n = double(state.iterations());
    state.counters["deferred_ms"] = deferred * 1e3 / n;
    state.counters["forward_ms"] = forward * 1e3 / n;
    state.counters["deferred_per_forward"] = deferred / forward;
    state.counters["pass_fps"] = n / pass;
    state.counters["loop_fps"] = n * loopPasses / loop;
    state.counters["loop_per_pass"] = loop / loopPasses / pass;
    state.counters["loop_updates"] = double(loopUpdates) / (n * loopPasses);
    if (!focused) state.SetLabel("the window did not get the focus");
}

}  // namespace

BENCHMARK(deferredFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(forwardFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(gamePass)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
BENCHMARK(gameLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(3);
BENCHMARK(sideBySide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40)->Repetitions(3);

BENCHMARK_MAIN();
