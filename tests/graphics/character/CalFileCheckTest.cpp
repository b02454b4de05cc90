// The checks of the library's binary character files: every sample file passes, every cut or
// broken index is caught before the library would read past its data.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "graphics/character/CalFileCheck.h"
#include "graphics/character/CharacterAnimationLists.h"
#include "graphics/character/CharacterTestData.h"
#include "graphics/character/CoreAnimationTracks.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// A skeleton of three bones, a two-track animation and a two-triangle mesh, as saved.
struct SmallFiles {
    std::vector<unsigned char> skeleton, animation, mesh;
};

// Saves each object through the library and reads the bytes back, so the checks are tried on the
// library's own format. The bytes are read before the temporary folder goes at the end of the
// function.
SmallFiles smallFiles() {
    TemporaryFolder folder;
    CalCoreSkeletonPtr skeleton = makeSkeleton(chainOfBones(3));
    CalSaver::saveCoreSkeleton("s.csf", skeleton.get());
    CalCoreAnimationPtr animation = makeAnimation(
        1.0f, {{0, {{0, {0, 0, 0}, CalQuaternion()}, {1, {0, 0, 1}, CalQuaternion()}}}, {2, {{0, {0, 1, 0}, CalQuaternion()}}}});
    CalSaver::saveCoreAnimation("a.caf", animation.get());
    releaseCoreAnimationTracks(animation.get());
    // A unit square in two triangles. Its corners carry one, two, one and no influences, so
    // vertices of different lengths in the file are covered.
    CalCoreMeshPtr mesh = makeMesh({{{0, 0, 0}, {0, 0, 1}, {{0, 1.0f}}},
                                    {{1, 0, 0}, {0, 0, 1}, {{1, 0.5f}, {2, 0.5f}}},
                                    {{1, 1, 0}, {0, 0, 1}, {{2, 1.0f}}},
                                    {{0, 1, 0}, {0, 0, 1}, {}}},
                                   {{0, 1, 2}, {0, 2, 3}});
    CalSaver::saveCoreMesh("m.cmf", mesh.get());
    return {readBytes("s.csf"), readBytes("a.caf"), readBytes("m.cmf")};
}

// Kind 0 is a skeleton, 1 an animation and 2 a mesh; an empty string means the file is accepted.
// Only the last two use the bone count, which defaults to the three bones of smallFiles.
std::string check(int kind, const std::vector<unsigned char>& bytes, int bones = 3) {
    int count = 0;
    switch (kind) {
    case 0: return checkCalSkeleton(bytes.data(), bytes.size(), &count);
    case 1: return checkCalAnimation(bytes.data(), bytes.size(), bones);
    default: return checkCalMesh(bytes.data(), bytes.size(), bones);
    }
}

// Copies bytes because the offset need not be a multiple of 4, such as 78 for the parent. All four
// bytes have to lie inside the vector.
void putInt(std::vector<unsigned char>& bytes, size_t at, int value) { std::memcpy(&bytes[at], &value, 4); }

}  // namespace

TEST(CalFileCheck, EverySampleCharacterFilePasses) {
    for (const std::string& name : knownCharacterNames()) {
        fs::path folder = sampleCharacterFolder(name);
        std::vector<unsigned char> skeleton = readBytes(folder / (name + ".csf"));
        int bones = 0;
        // The skeleton comes first because its bone count is the bound for the bone ids in the
        // animations and meshes.
        ASSERT_EQ(checkCalSkeleton(skeleton.data(), skeleton.size(), &bones), "") << name;
        EXPECT_GE(bones, 11) << name;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::vector<unsigned char> bytes = readBytes(entry.path());
            if (entry.path().extension() == ".caf") {
                EXPECT_EQ(checkCalAnimation(bytes.data(), bytes.size(), bones), "") << entry.path();
            } else if (entry.path().extension() == ".cmf") {
                EXPECT_EQ(checkCalMesh(bytes.data(), bytes.size(), bones), "") << entry.path();
            }
        }
    }
}

TEST(CalFileCheck, EveryCutOfAFileIsRejected) {
    SmallFiles files = smallFiles();
    const std::vector<unsigned char>* all[3] = {&files.skeleton, &files.animation, &files.mesh};
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<unsigned char>& whole = *all[kind];
        // The whole file has to pass first, or a rejection would prove nothing about the cut.
        // Lengths then run from 0 to one byte short of the file.
        ASSERT_EQ(check(kind, whole), "") << "kind " << kind;
        for (size_t length = 0; length < whole.size(); ++length) {
            std::vector<unsigned char> cut(whole.begin(), whole.begin() + long(length));
            EXPECT_NE(check(kind, cut), "") << "kind " << kind << " cut at " << length;
        }
    }
}

TEST(CalFileCheck, IndicesOutsideWhatTheyIndexAreRejected) {
    SmallFiles files = smallFiles();
    // Skeleton: magic, version, count, then bone 0: name "Bone0" (4 + 6 bytes), 14 floats, parent
    // at 78, child count at 82, its child at 86.
    struct Edit {
        int kind;
        size_t at;
        int value;
        const char* why;
    };
    // Parent 0 on bone 0 would make it its own parent. Child 2 exists, but in the chain its parent
    // is bone 1, so bone 0 may not list it. In the mesh, vertex 0's position and normal fill 36 to
    // 59, its collapse id is at 60, its face collapse count at 64 and its one coordinate pair at
    // 68, which puts the influence count at 76.
    const Edit edits[] = {
        {0, 8, 0, "bad bone count"},
        {0, 8, 1000000, "bad bone count"},
        {0, 12, -7, "bad name"},
        {0, 78, 5, "parent outside the skeleton"},
        {0, 78, 0, "parent outside the skeleton"},
        {0, 82, 1000, "bad child count"},
        {0, 86, 7, "child outside the skeleton"},
        {0, 86, 2, "names another parent"},
        {0, 4, 2000, "unsupported file version"},
        // Animation: magic, version, duration, track count, then the first track's bone.
        {1, 4, 1300, "tracks may carry no translation of their own, which cannot be honoured"},
        {1, 4, 600, "unsupported file version"},
        {1, 8, 0, "bad duration"},
        {1, 12, -1, "bad track count"},
        {1, 16, 3, "bone outside the skeleton"},
        {1, 20, 0, "bad keyframe count"},
        // Mesh: magic, version, submeshes, then material, vertices, faces, lods, springs, maps
        // and the first vertex from 36; its influence count at 76, its bone at 80.
        {2, 16, 5000, "more vertices than bytes"},
        {2, 28, -1, "negative count"},
        {2, 60, 9, "collapses outside the submesh"},
        {2, 80, 3, "influence on a bone outside the skeleton"},
        {2, 76, 100000, "bad influence count"},
    };
    for (const Edit& edit : edits) {
        const std::vector<unsigned char>& original =
            edit.kind == 0 ? files.skeleton : edit.kind == 1 ? files.animation : files.mesh;
        std::vector<unsigned char> bytes = original;
        putInt(bytes, edit.at, edit.value);
        std::string problem = check(edit.kind, bytes);
        EXPECT_NE(problem.find(edit.why), std::string::npos) << "kind " << edit.kind << " at " << edit.at << ": " << problem;
    }
    // The last face's last corner names a vertex the submesh lacks.
    std::vector<unsigned char> mesh = files.mesh;
    // The faces end the file, so its last four bytes are the 3 of face {0, 2, 3}. The vertices are
    // 0 to 3, so 4 is the first index out of range.
    putInt(mesh, mesh.size() - 4, 4);
    EXPECT_EQ(check(2, mesh), "submesh 0: face outside the submesh");
    // With two bones the valid ids are 0 and 1, while the mesh and the animation both use bone 2.
    EXPECT_NE(check(2, files.mesh, 2), "") << "a mesh over a smaller skeleton";
    EXPECT_NE(check(1, files.animation, 2), "") << "an animation over a smaller skeleton";
}
