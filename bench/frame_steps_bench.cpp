// Where a deferred frame of the cemetery goes, step by step, at 800 x 600, in the gameplay view
// behind the born player once the intro is over: each benchmark draws the whole frame as the
// renderer does and times one step of it, the device's work finished on both sides (the drawing of
// a software rasteriser is done when glFinish returns): the wall time, as "cpu_ms" the processor
// time of all the process's threads, and as "Minstr" the millions of instructions the benchmark's
// thread ran. With LP_NUM_THREADS=0 the rasteriser draws on that thread, and the instruction count,
// unlike the times, is the same on a loaded machine. Started from the build folder's bench/, it
// works in the game's run folder.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "graphics/render/RendererSystem.h"
#include "platform/gfx/Device.h"
#include "support/CemeteryBench.h"

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Instructions this thread ran in user space so far; 0 where the kernel does not count them.
uint64_t threadInstructions() {
    static const int counter = [] {
        perf_event_attr attr{};
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        return int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }();
    uint64_t count = 0;
    if (counter < 0 || read(counter, &count, sizeof count) != ssize_t(sizeof count)) return 0;
    return count;
}

using Step = std::function<void(RendererSystem&)>;

// The steps of a deferred frame with post effects, in the renderer's order.
const std::vector<std::pair<const char*, Step>>& steps() {
    static const std::vector<std::pair<const char*, Step>> list = {
        {"clear", [](RendererSystem& r) { r.clearRenderTargets(); }},
        {"constants", [](RendererSystem& r) { r.setFrameConstants(); }},
        {"gbuffer", [](RendererSystem& r) { r.renderGBuffer(); }},
        {"lights", [](RendererSystem& r) { r.renderLights(); }},
        {"composition", [](RendererSystem& r) { r.renderComposition(); }},
        {"fog", [](RendererSystem& r) { r.applyFog(); }},
        {"dof", [](RendererSystem& r) { r.applyDepthOfField(); }},
        {"skybox", [](RendererSystem& r) { r.renderSkybox(); }},
        {"forwardBeforeOutline", [](RendererSystem& r) { r.renderForwardBeforeOutline(); }},
        {"outline", [](RendererSystem& r) { r.applyOutline(); }},
        {"forward", [](RendererSystem& r) { r.renderForwardPass(); }},
        {"particles", [](RendererSystem& r) { r.renderParticles(); }},
        {"bloom", [](RendererSystem& r) { r.applyBloom(); }},
        {"imageEffects", [](RendererSystem& r) { r.applyImageEffects(); }},
        {"vignetting", [](RendererSystem& r) { r.applyVignetting(); }},
        {"final", [](RendererSystem& r) { r.renderFinal(); }},
    };
    return list;
}

void step(benchmark::State& state) {
    openCemetery("frame_steps_bench");
    DebugFlags::getInstance().drawMode = 0;
    RendererSystem& renderer = RendererSystem::getInstance();
    platform::gfx::Device* device = application.device;
    const size_t timed = size_t(state.range(0));
    double cpu = 0;
    uint64_t instructions = 0;
    for (auto _ : state) {
        device->clear(0, nullptr, platform::gfx::ClearTarget | platform::gfx::ClearZBuffer | platform::gfx::ClearStencil,
                      0, 1.0f, 0);
        device->beginScene();
        double seconds = 0;
        for (size_t i = 0; i < steps().size(); ++i) {
            if (i != timed) {
                steps()[i].second(renderer);
                continue;
            }
            glFinish();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processSeconds();
            const uint64_t instructionsStart = threadInstructions();
            steps()[i].second(renderer);
            glFinish();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            cpu += processSeconds() - cpuStart;
            instructions += threadInstructions() - instructionsStart;
        }
        device->endScene();
        device->present(nullptr, nullptr, nullptr, nullptr);
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
    state.counters["Minstr"] = benchmark::Counter(double(instructions) * 1e-6 / double(state.iterations()));
    state.SetLabel(steps()[timed].first);
}

}  // namespace

BENCHMARK(step)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
