// The particle quad that every start of the renderer writes anew: read over and over while other
// renderers start in the same folder, in other processes, it is found whole every time, as the
// level loader of a second game, or of a test running beside another, reads it; and what a start
// killed while it wrote leaves beside it never stops a later start from writing it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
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
// stop file appears; each start is marked by a byte added to the log. The lane leads a process
// group of its own, so that a start that stalls ends with it.
pid_t startRenderersUntilStopped() {
    const pid_t lane = fork();
    if (lane != 0) return lane;
    setpgid(0, 0);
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

using Clock = std::chrono::steady_clock;

Clock::time_point aMinuteFromNow() { return Clock::now() + std::chrono::seconds(60); }

// Waits until the deadline for the child to end: its exit status, or -1 when it has not (and it
// is then ended, with the processes of its group when it leads one).
int exitStatusOf(pid_t child, Clock::time_point end) {
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (ended < 0) return -1;
        if (Clock::now() >= end) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
    // However the test ends, the lanes are told to stop and given a minute to, before the folder
    // goes.
    std::vector<int> laneStatuses;
    auto stopLanes = [&] {
        if (!laneStatuses.empty()) return;
        folder.write(stopFile, "");
        const Clock::time_point end = aMinuteFromNow();
        for (pid_t lane : lanes) laneStatuses.push_back(lane > 0 ? exitStatusOf(lane, end) : -1);
    };
    struct AtEnd {
        std::function<void()> run;
        ~AtEnd() { run(); }
    } atEnd{stopLanes};
    for (int i = 0; i < 3; ++i) lanes.push_back(startRenderersUntilStopped());
    for (pid_t lane : lanes) ASSERT_GT(lane, 0);

    // The first start writes the file; from then on it must always read whole.
    const Clock::time_point firstStartEnd = aMinuteFromNow();
    while (!fs::exists(quadFile) && startsSoFar() == 0 && Clock::now() < firstStartEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(quadFile) || startsSoFar() > 0) << "no renderer started within a minute";
    const long startsBefore = startsSoFar();
    int reads = 0;
    std::vector<std::string> failures;
    // At least this many reads, over at least this many starts of other renderers.
    const int leastReads = 2000;
    const long leastStarts = 60;
    bool lanesRunning = true;
    const Clock::time_point readingEnd = aMinuteFromNow();
    while (lanesRunning && (reads < leastReads || startsSoFar() - startsBefore < leastStarts) &&
           Clock::now() < readingEnd) {
        const std::string why = readTheQuad();
        if (!why.empty()) failures.push_back(why);
        ++reads;
        if (reads % 100 == 0)
            for (pid_t lane : lanes) lanesRunning = lanesRunning && waitpid(lane, nullptr, WNOHANG) == 0;
    }
    const long startsDuring = startsSoFar() - startsBefore;
    ASSERT_TRUE(lanesRunning) << "a process starting renderers ended";
    stopLanes();
    for (int status : laneStatuses) EXPECT_EQ(status, 0) << "a renderer did not start, or did not end within a minute";
    EXPECT_GE(startsDuring, leastStarts) << "only " << startsDuring << " renderer starts came within a minute";
    EXPECT_GE(reads, leastReads);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << reads << " reads over " << startsDuring
                                  << " starts found the quad not whole; the first: " << failures.front();

    // What the renderer leaves is the quad alone: no passing file stays beside it.
    EXPECT_EQ(readTheQuad(), "");
    std::vector<std::string> meshFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator("data/meshes"))
        if (!entry.is_symlink() && entry.is_regular_file()) meshFiles.push_back(entry.path().filename().string());
    EXPECT_EQ(meshFiles, std::vector<std::string>{"particle.mesh"});
}

std::vector<std::string> quadPassingFiles() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("data/meshes")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("particle.mesh.part", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ParticleQuadFile, PassingFilesLeftBehindNeverBlockItsWritingAndThoseNoLongerWrittenAreRemoved) {
    LevelFolder folder;
    // Another renderer's start, in a process of its own, with the quad written but not yet in
    // place: it says so on one pipe and puts the file in place once the other lets it go.
    int written[2], release[2];
    ASSERT_EQ(pipe(written), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t other = fork();
    if (other == 0) {
        CFileDataSaver out(quadFile);
        writeParticleQuadMesh(out);
        char go = 0;
        const bool told = out.isValid() && ::write(written[1], "w", 1) == 1 && read(release[0], &go, 1) == 1;
        _exit(told && out.close() ? 0 : 1);
    }
    ASSERT_GT(other, 0);
    close(written[1]);
    close(release[0]);
    // A test that stops early ends the other start with it.
    struct Ending {
        pid_t child;
        ~Ending() {
            if (child > 0 && kill(child, SIGKILL) == 0) waitpid(child, nullptr, 0);
        }
    } ending{other};
    pollfd said{written[0], POLLIN, 0};
    char byte = 0;
    const bool otherWrote = poll(&said, 1, 60000) == 1 && read(written[0], &byte, 1) == 1;
    ASSERT_TRUE(otherWrote) << "the other start did not say within a minute that it had written the quad";
    const std::vector<std::string> othersFile = quadPassingFiles();
    ASSERT_EQ(othersFile.size(), 1u);

    // Passing files of starts that were killed while they wrote, one of them with this very pid
    // (pids repeat), and files that only look like passing files of the quad.
    const std::string pid = std::to_string(getpid());
    std::vector<std::string> leftovers;
    for (int writer = 0; writer < 16; ++writer) leftovers.push_back("particle.mesh.part" + pid + "-" + std::to_string(writer));
    leftovers.push_back("particle.mesh.part-0123456789abcdef");
    for (const std::string& name : leftovers) folder.write("data/meshes/" + name, "half a quad");
    const std::vector<std::string> lookalikes = {"particle.mesh.part" + pid, "particle.mesh.part-0123",
                                                 "plate.mesh.part" + pid + "-0"};
    for (const std::string& name : lookalikes) folder.write("data/meshes/" + name, "kept");
    auto isLookalike = [&](const std::string& name) {
        return std::find(lookalikes.begin(), lookalikes.end(), name) != lookalikes.end();
    };

    // This start writes the quad whole; of the passing files only the other start's stays.
    {
        CFileDataSaver out(quadFile);
        writeParticleQuadMesh(out);
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(readTheQuad(), "");
    std::vector<std::string> left = quadPassingFiles();
    left.erase(std::remove_if(left.begin(), left.end(), isLookalike), left.end());
    EXPECT_EQ(left, othersFile);
    for (const std::string& name : lookalikes) EXPECT_EQ(folder.read("data/meshes/" + name), "kept") << name;

    // The other start puts its quad in place too, and leaves nothing beside it.
    EXPECT_EQ(::write(release[1], "g", 1), 1);
    EXPECT_EQ(exitStatusOf(other, aMinuteFromNow()), 0) << "the other start's quad was not put in place";
    ending.child = -1;
    close(written[0]);
    close(release[1]);
    EXPECT_EQ(readTheQuad(), "");
    left = quadPassingFiles();
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), isLookalike));
}

}  // namespace
