// The level meshes the data tool writes: well-formed files whose triangles face the way their
// normals say, with unit normals and tangents at right angles to them, written the same byte for
// byte at every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "graphics/mesh/DataProvider.h"
#include "graphics/mesh/MeshReader.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// Checks the generated level meshes in two ways. The first test reads every file in the three
// level folders into memory with readMesh() and examines the header, then each vertex, then each
// triangle of each group. The second runs the tool twice into separate folders and compares the
// results with each other and with what lies in the run folder, using filesUnder() to gather whole
// folders as bytes.
const char* const levelFolders[] = {"cementerio", "aldea", "patio"};

// The keys are paths relative to the root, so two folders with the same content give equal maps
// whatever their names. The map sorts them, which makes the order of the directory walk
// irrelevant. Binary mode keeps the bytes as they are on disk.
std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        files[fs::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
}

struct V {
    float x, y, z;
};
V sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

TEST(LevelMeshFiles, AreWellFormedAndFaceTheirNormals) {
    size_t meshes = 0;
    for (const char* level : levelFolders) {
        fs::path folder = fs::path("data/meshes") / level;
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            CFileDataProvider in(entry.path().string());
            MeshHeader header;
            std::vector<MeshGroup> groups;
            MemoryMeshSink sink;
            std::string message;
            ASSERT_EQ(readMesh(in, header, groups, sink, message), MeshReadResult::Ok) << message;
            ++meshes;
            EXPECT_EQ(header.vertexType, 1011u);
            EXPECT_EQ(header.stride, 56u);
            EXPECT_EQ(header.indexSize, 2u);
            EXPECT_EQ(header.primitiveType, 4u);
            // Three indices to a primitive: separate triangles that share no indices as a strip
            // would.
            EXPECT_EQ(header.primitiveCount * 3, header.indexCount);
            ASSERT_FALSE(groups.empty());

            // 14 floats of 4 bytes fill the stride of 56: position at 0, normal at 3, two texture
            // coordinates at 6 and 8, tangent at 10 and a sign at 13. read() reuses this buffer
            // but returns a copy, so earlier results stay intact.
            std::vector<float> vertex(14);
            auto read = [&](uint32_t i) {
                std::memcpy(vertex.data(), sink.vertices.data() + size_t(i) * 56, 56);
                return vertex;
            };
            for (uint32_t i = 0; i < header.vertexCount; ++i) {
                std::vector<float> v = read(i);
                V normal{v[3], v[4], v[5]}, tangent{v[10], v[11], v[12]};
                EXPECT_NEAR(dot(normal, normal), 1.0f, 1e-4f) << "vertex " << i;
                EXPECT_NEAR(dot(tangent, tangent), 1.0f, 1e-4f) << "vertex " << i;
                EXPECT_NEAR(dot(normal, tangent), 0.0f, 1e-4f) << "vertex " << i;
                // The sign must be exactly 1 or -1, so no tolerance is given.
                EXPECT_EQ(std::fabs(v[13]), 1.0f) << "vertex " << i;
                for (int k = 6; k < 10; ++k) EXPECT_TRUE(std::isfinite(v[k])) << "vertex " << i;
                // The second coordinate spreads the ground plan over 0..1.
                EXPECT_GE(v[8], -1e-5f);
                EXPECT_LE(v[8], 1 + 1e-5f);
                EXPECT_GE(v[9], -1e-5f);
                EXPECT_LE(v[9], 1 + 1e-5f);
            }
            // Read as 16-bit values, in line with the index size of 2 checked above.
            const auto* indices = reinterpret_cast<const uint16_t*>(sink.indices.data());
            for (const MeshGroup& group : groups) {
                EXPECT_GT(group.indexCount, 0u);
                EXPECT_TRUE(group.bones.empty());
                for (uint32_t i = group.firstIndex; i + 2 < group.firstIndex + group.indexCount; i += 3) {
                    V corner[3], normal[3];
                    for (int k = 0; k < 3; ++k) {
                        std::vector<float> v = read(indices[i + k]);
                        corner[k] = {v[0], v[1], v[2]};
                        normal[k] = {v[3], v[4], v[5]};
                    }
                    // Counter-clockwise seen from the side the normals point to.
                    V wound = cross(sub(corner[1], corner[0]), sub(corner[2], corner[0]));
                    // Corners (0,0,0), (1,0,0), (0,1,0) give the cross product (0,0,1), which
                    // agrees with a normal along +z; swapping two corners turns it to -z and the
                    // dot product negative. A triangle without area gives zero and fails as well.
                    for (int k = 0; k < 3; ++k) EXPECT_GT(dot(wound, normal[k]), 0.0f) << "triangle at index " << i;
                }
            }
        }
    }
    // Without a minimum, empty folders would pass every check above.
    EXPECT_GT(meshes, 20u);
}

TEST(LevelMeshFiles, TheToolWritesTheSameBytesEveryTime) {
    const fs::path tool = fs::path(DUSKWEND_RUN_DIR) / ".." / "make_level_assets";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    TemporaryFolder folder;
    fs::create_directories("first");
    fs::create_directories("second");
    ASSERT_EQ(std::system((tool.string() + " first").c_str()), 0);
    ASSERT_EQ(std::system((tool.string() + " second").c_str()), 0);
    std::map<std::string, std::string> first = filesUnder("first"), second = filesUnder("second");
    // Two empty results would be equal too, so a minimum is required first.
    EXPECT_GT(first.size(), 40u);
    // Compared inside EXPECT_TRUE, a difference is reported as false instead of printing whole
    // binary files.
    EXPECT_TRUE(first == second);
    // What the build put into the run folder is the same.
    for (const auto& [name, bytes] : first) {
        // Only names the tool wrote are looked up, so other files in the run folder do not matter.
        // One that is absent reads as empty and fails under its name.
        std::ifstream file(fs::path(DUSKWEND_RUN_DIR) / name, std::ios::binary);
        std::stringstream built;
        built << file.rdbuf();
        EXPECT_TRUE(built.str() == bytes) << name;
    }
}
