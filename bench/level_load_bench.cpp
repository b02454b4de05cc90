// A warm load of the cemetery (unload, then load again: the file and the meshes come from the
// system's file cache and the textures from the game's cache) against a bare Expat parse of the
// same file, read the same way, in one run: each on its own, then both side by side with the
// ratio of their times. Started from the build folder's bench/, it works in the game's run
// folder, with a device, as the game loads levels.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Application.h"
#include "core/World.h"

namespace {

const char* const levelFile = "data/scenes/cementerio.xml";

void openGame() {
    static bool open = false;
    if (open) return;
    std::filesystem::current_path(std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run");
    World::getInstance()->levelName = "cementerio";
    application.width = 320;
    application.height = 240;
    application.fullscreen = 0;
    application.gameRunning = true;
    application.initD3D();
    if (!application.device) {
        std::fprintf(stderr, "level_load_bench: no display or device (run under Xvfb)\n");
        std::exit(1);
    }
    application.update(1.0f / 60.0f);  // the first, cold load
    open = true;
}

void warmLevelLoad(benchmark::State& state) {
    openGame();
    World& world = *World::getInstance();
    for (auto _ : state) {
        world.unloadLevel();
        world.loadLevel();
    }
}

// The level file read whole and parsed by Expat alone; false when it does not parse.
bool parseLevelFile() {
    std::ifstream file(levelFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

void rawExpatParse(benchmark::State& state) {
    openGame();
    for (auto _ : state)
        if (!parseLevelFile()) state.SkipWithError("the level file does not parse");
}

// The two side by side, for their ratio on a machine whose load changes from one second to the
// next: each iteration a warm load, then a bare parse, timing each apart. "load_ms" is the
// load's wall-clock milliseconds, "parse_us" the parse's microseconds, and "load_per_parse" how
// many bare parses' time a warm load takes (a plain ratio).
void loadAgainstParse(benchmark::State& state) {
    openGame();
    World& world = *World::getInstance();
    double load = 0, parse = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        world.unloadLevel();
        world.loadLevel();
        load += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        const bool parsed = parseLevelFile();
        parse += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!parsed) state.SkipWithError("the level file does not parse");
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = load * 1e3 / n;
    state.counters["parse_us"] = parse * 1e6 / n;
    state.counters["load_per_parse"] = parse > 0 ? load / parse : 0.0;
}

}  // namespace

BENCHMARK(rawExpatParse)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(3);
BENCHMARK(warmLevelLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);
BENCHMARK(loadAgainstParse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();
