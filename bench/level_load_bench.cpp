// A warm load of the cemetery (unload, then load again: the file and the meshes come from the
// system's file cache and the textures from the game's cache) against a bare Expat parse of the
// same file, read the same way, in one run. Started from the build folder's bench/, it works in
// the game's run folder, with a device, as the game loads levels.
#include <benchmark/benchmark.h>
#include <expat.h>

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

void rawExpatParse(benchmark::State& state) {
    openGame();
    for (auto _ : state) {
        std::ifstream file(levelFile, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::string xml = text.str();
        XML_Parser parser = XML_ParserCreate(nullptr);
        const bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
        XML_ParserFree(parser);
        if (!ok) state.SkipWithError("the level file does not parse");
    }
}

}  // namespace

BENCHMARK(rawExpatParse)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(3);
BENCHMARK(warmLevelLoad)->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3);

BENCHMARK_MAIN();
