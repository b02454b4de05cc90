// The memory of the game with the physics debug view on, pass after pass: the cemetery at
// 800 x 600 in debug mode, its physics view switched on as the debug key 2 does (wireframes and
// bounding boxes), then run as the main loop runs it (one fixed update, the frame, the back
// buffer read back so the drawing is done) for a fixed number of passes; then the same number
// with the view off again.
//
// Counters: "rss_start_mb" and "rss_end_mb" the process's resident memory before the first and
// after the last pass, "rss_growth_mb_per_1000" its growth per thousand passes (and
// "rss_late_growth_mb_per_1000" over the second half of them, once the first frames' own
// allocations are made), and, from the graphics layer's own counts, "fresh_buffers_per_pass"
// the buffer storage asked of the driver and "upload_kb_per_pass" the bytes sent into buffers.
// Started from the build folder's bench/, it works in the game's run folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "platform/gfx/DeviceTestHooks.h"
#include "support/CemeteryBench.h"

namespace gfx = platform::gfx;

namespace {

constexpr int passes = 1500;

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void runPasses(benchmark::State& state, bool viewOn) {
    openCemetery("physics_debug_view_bench");
    DebugFlags& flags = DebugFlags::getInstance();
    flags.debugMode = true;
    // Key 2 cycles 0, 1, 2, 3: mode 1 draws wireframes and bounding boxes.
    while (flags.physicsDebugMode != (viewOn ? 1 : 0)) flags.cycleBulletDebugMode();
    const double startMb = residentMegabytes();
    const gfx::BufferTraffic before = gfx::bufferTraffic(application.device);
    double middleMb = startMb;
    int pass = 0;
    for (auto _ : state) {
        application.update(1.0f / 60.0f);
        application.render();
        finishFrame();
        if (++pass == passes / 2) middleMb = residentMegabytes();
    }
    const gfx::BufferTraffic after = gfx::bufferTraffic(application.device);
    const double endMb = residentMegabytes();
    const double count = double(state.iterations());
    state.counters["rss_start_mb"] = startMb;
    state.counters["rss_end_mb"] = endMb;
    state.counters["rss_growth_mb_per_1000"] = (endMb - startMb) * 1000.0 / count;
    state.counters["rss_late_growth_mb_per_1000"] = (endMb - middleMb) * 1000.0 / (count - passes / 2);
    state.counters["fresh_buffers_per_pass"] = double(after.storageRequests - before.storageRequests) / count;
    state.counters["upload_kb_per_pass"] = double(after.bytesUploaded - before.bytesUploaded) / 1024.0 / count;
}

void viewOn(benchmark::State& state) { runPasses(state, true); }
void viewOffAfterwards(benchmark::State& state) { runPasses(state, false); }

}  // namespace

BENCHMARK(viewOn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes);
BENCHMARK(viewOffAfterwards)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(passes);

BENCHMARK_MAIN();
