// The particle quad that every start of the renderer writes anew: read over and over while other
// renderers start in the same folder, in other processes, it is found whole every time, as the
// level loader of a second game, or of a test running beside another, reads it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/DataSaver.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/mesh/MeshReader.h"
#include "graphics/render/RendererSystem.h"
#include "support/LevelFolder.h"

namespace fs = std::filesystem;

namespace {

const char* const quadFile = "data/meshes/particle.mesh";
const char* const startsLog = "renderer-starts";
const char* const stopFile = "stop";

// One process that starts renderers one after another, each in a process of its own, until the
// stop file appears; each start is marked by a byte added to the log.
pid_t startRenderersUntilStopped() {
    const pid_t lane = fork();
    if (lane != 0) return lane;
    while (!fs::exists(stopFile)) {
        const pid_t start = fork();
        if (start == 0) {
            RendererSystem::getInstance();
            const int log = open(startsLog, O_WRONLY | O_APPEND | O_CREAT, 0644);
            const bool marked = log >= 0 && write(log, "s", 1) == 1;
            _exit(marked ? 0 : 2);
        }
        int status = 0;
        if (start < 0 || waitpid(start, &status, 0) != start || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            _exit(3);
    }
    _exit(0);
}

long startsSoFar() {
    struct stat log;
    return stat(startsLog, &log) == 0 ? long(log.st_size) : 0;
}

// The quad's file read as the level loader reads a mesh: "" when whole, or why not.
std::string readTheQuad() {
    CFileDataProvider in(quadFile);
    if (!in.isValid()) return "the file cannot be opened";
    MeshHeader header;
    std::vector<MeshGroup> groups;
    MemoryMeshSink sink;
    std::string message;
    const MeshReadResult result = readMesh(in, header, groups, sink, message);
    if (result != MeshReadResult::Ok) return "read " + std::to_string(int(result)) + ": " + message;
    if (header.vertexType != 1001u) return "vertex type " + std::to_string(header.vertexType);
    return "";
}

TEST(ParticleQuadFile, IsReadWholeWhileRenderersStartInTheSameFolderInOtherProcesses) {
    LevelFolder folder;
    std::vector<pid_t> lanes;
    for (int i = 0; i < 3; ++i) lanes.push_back(startRenderersUntilStopped());
    for (pid_t lane : lanes) ASSERT_GT(lane, 0);

    // The first start writes the file; from then on it must always read whole.
    while (!fs::exists(quadFile) && startsSoFar() == 0) {
    }
    const long startsBefore = startsSoFar();
    int reads = 0;
    std::vector<std::string> failures;
    // At least this many reads, over at least this many starts of other renderers.
    bool lanesRunning = true;
    while (lanesRunning && (reads < 2000 || startsSoFar() - startsBefore < 60)) {
        const std::string why = readTheQuad();
        if (!why.empty()) failures.push_back(why);
        ++reads;
        if (reads % 100 == 0)
            for (pid_t lane : lanes) lanesRunning = lanesRunning && waitpid(lane, nullptr, WNOHANG) == 0;
    }
    const long startsDuring = startsSoFar() - startsBefore;
    folder.write(stopFile, "");
    ASSERT_TRUE(lanesRunning) << "a process starting renderers ended";
    for (pid_t lane : lanes) {
        int status = 0;
        ASSERT_EQ(waitpid(lane, &status, 0), lane);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a renderer did not start";
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << reads << " reads over " << startsDuring
                                  << " starts found the quad not whole; the first: " << failures.front();

    // What the renderer leaves is the quad alone: no passing file stays beside it.
    EXPECT_EQ(readTheQuad(), "");
    std::vector<std::string> meshFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator("data/meshes"))
        if (!entry.is_symlink() && entry.is_regular_file()) meshFiles.push_back(entry.path().filename().string());
    EXPECT_EQ(meshFiles, std::vector<std::string>{"particle.mesh"});
}

}  // namespace
