// Loading character kinds from their folders: the fixed lists, the meshes in order and their
// one-time conversion, and what bad or missing files give.
#include <gtest/gtest.h>

#include <cal3d/bone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cstring>
#include <filesystem>

#include "graphics/GraphicsTestDevice.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/character/CharacterAnimationLists.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/character/CharacterTestData.h"
#include "graphics/character/SkinnedMeshConversion.h"
#include "graphics/mesh/MeshCache.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// The tests use relative paths such as data/characters/xu, where load reads its files and also
// writes the converted meshes. Problems go to the error stream, so a load without complaint gives
// an empty string.
class CharacterLoading : public GraphicsTestDevice {
protected:
    // Loads a character and gives what it wrote to the debugger output.
    std::string load(CCoreModel& core, const std::string& name) {
        ::testing::internal::CaptureStderr();
        core.load(name);
        return ::testing::internal::GetCapturedStderr();
    }
    fs::path folderOf(const std::string& name) { return fs::path("data/characters") / name; }

    TemporaryFolder folder;
};

// Builds a short-lived model over the core and reads one bone from it. No animation is started, so
// the bones stay in the bind pose. calculateState has to run first, because it turns
// parent-relative transforms into absolute ones. The name has to be one the skeleton has, as its
// id goes straight to getBone.
CalVector bindPosition(CCoreModel& core, const char* bone) {
    CalModel model(&core);
    model.getSkeleton()->calculateState();
    int id = core.getCoreSkeleton()->getCoreBoneId(bone);
    return model.getSkeleton()->getBone(id)->getTranslationAbsolute();
}

}  // namespace

TEST_F(CharacterLoading, AGuardLoadsItsListTracksAndThreeMeshesConvertedOnce) {
    copySampleCharacter("xu");
    CCoreModel first("my_core_skel");
    std::string messages = load(first, "xu");
    EXPECT_EQ(messages, "");
    EXPECT_EQ(first.getName(), "xu");
    CharacterAnimationList list = characterAnimationList("xu");
    ASSERT_EQ(list.animations.size(), 36u);
    // An animation's id has to be its place in the list: entry 0 gets id 0 and entry 35 gets id
    // 35.
    for (size_t i = 0; i < list.animations.size(); ++i) {
        EXPECT_EQ(first.animationIds[list.animations[i]], int(i)) << list.animations[i];
        EXPECT_EQ(first.getCoreAnimation(int(i))->getName(), list.animations[i]);
    }
    EXPECT_EQ(first.getRootTracks().size(), list.rootTracked.size());
    EXPECT_NE(first.findRootTrack("unsheathe"), nullptr);
    EXPECT_EQ(first.findRootTrack("walk"), nullptr);

    ASSERT_EQ(first.getMeshes().size(), 3u);
    EXPECT_EQ(MeshCache::getInstance().find("xu_sword"), first.getMeshes()[0]);
    EXPECT_EQ(MeshCache::getInstance().find("xu_funda"), first.getMeshes()[1]);
    EXPECT_EQ(MeshCache::getInstance().find("xu"), first.getMeshes()[2]);
    // The id stays with the last library mesh converted, here xu, which is why the comparison with
    // xu.mesh below can use it.
    EXPECT_GE(first.currentCoreMeshId, 0) << "converted from the library's mesh";
    for (const char* mesh : {"xu_sword", "xu_funda", "xu"}) EXPECT_TRUE(fs::exists(folderOf("xu") / (std::string(mesh) + ".mesh")));

    // The file written is the conversion of the library's mesh.
    CMemoryDataSaver expected;
    std::string error;
    ASSERT_TRUE(writeSkinnedMesh(*first.getCoreMesh(first.currentCoreMeshId), expected, error));
    EXPECT_EQ(readBytes(folderOf("xu") / "xu.mesh"), expected.getData());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(first.convertCoreMeshToMeshFile(first.currentCoreMeshId, "no/such/folder/xu.mesh"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be written"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(folderOf("xu")))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << "no half-written file is left";

    // A second guard reads the converted files and keeps its own copies.
    fs::remove(folderOf("xu") / "xu.cmf");
    // With xu.cmf gone, the third mesh can only come from xu.mesh. The id of -1 shows that the
    // other two, whose library files were not removed, were not converted again either.
    CCoreModel second("my_core_skel");
    EXPECT_EQ(load(second, "xu"), "");
    EXPECT_EQ(second.currentCoreMeshId, -1) << "nothing was converted";
    ASSERT_EQ(second.getMeshes().size(), 3u);
    // Each core holds its own mesh object, so the pointers differ while the vertex counts agree. A
    // later load under the same name does not replace what the cache already has.
    EXPECT_NE(second.getMeshes()[2], first.getMeshes()[2]);
    EXPECT_EQ(MeshCache::getInstance().find("xu"), first.getMeshes()[2]) << "the cache keeps the first";
    EXPECT_EQ(second.getMeshes()[2]->getHeader().vertexCount, first.getMeshes()[2]->getHeader().vertexCount);
}

TEST_F(CharacterLoading, ThePlayerStandsUprightFacingAheadWithItsSwordMeshFirst) {
    copySampleCharacter("shadow");
    CCoreModel core("my_core_skel");
    EXPECT_EQ(load(core, "shadow"), "");
    ASSERT_EQ(core.getMeshes().size(), 2u);
    EXPECT_EQ(MeshCache::getInstance().find("shadow_sword"), core.getMeshes()[0]);
    EXPECT_EQ(core.getRootTracks().size(), 7u);
    EXPECT_GE(core.getBoneCount(), 11);
    for (const char* bone : {"Bip001 Spine1", "Bip001 Spine2", "Bip001 Neck", "Bip001 Head", "Bip001 L Hand",
                             "Bip001 LUpArmTwist", "Bip001 L ForeTwist"})
        EXPECT_GE(core.getCoreSkeleton()->getCoreBoneId(bone), 0) << bone;

    // Up is y, the left hand is on +x, the toes point along +z.
    CalVector head = bindPosition(core, "Bip001 Head"), hand = bindPosition(core, "Bip001 L Hand"),
              toe = bindPosition(core, "Bip001 L Toe0"), foot = bindPosition(core, "Bip001 L Foot");
    EXPECT_NEAR(head.y, 1.6f, 1e-3f);
    EXPECT_NEAR(head.x, 0.0f, 1e-3f);
    EXPECT_GT(hand.x, 0.2f);
    EXPECT_GT(toe.z, foot.z + 0.1f);
    EXPECT_LT(foot.y, 0.1f);
}

TEST_F(CharacterLoading, ANameOutsideTheKnownKindsLoadsOneAnimationNamedLikeIt) {
    copySampleCharacter("animesh_door");
    // The folder goes first because the later renames look for their files under gate. Skeleton,
    // animation and mesh all take the folder's name, which is what load looks for when the name
    // has no list of its own.
    fs::rename(folderOf("animesh_door"), folderOf("gate"));
    fs::rename(folderOf("gate") / "animesh_door.csf", folderOf("gate") / "gate.csf");
    fs::rename(folderOf("gate") / "open.caf", folderOf("gate") / "gate.caf");
    fs::rename(folderOf("gate") / "animesh_door.cmf", folderOf("gate") / "gate.cmf");
    CCoreModel core("my_core_skel");
    EXPECT_EQ(load(core, "gate"), "");
    ASSERT_EQ(core.animationIds.size(), 1u);
    EXPECT_EQ(core.animationIds["gate"], 0);
    EXPECT_EQ(core.getMeshes().size(), 1u);
}

TEST_F(CharacterLoading, AMissingLibraryMeshGivesFalseAndWritesNothing) {
    copySampleCharacter("shadow_stele");
    fs::remove(folderOf("shadow_stele") / "shadow_stele.cmf");
    CCoreModel core("my_core_skel");
    std::string messages = load(core, "shadow_stele");
    EXPECT_NE(messages.find("shadow_stele.cmf cannot be read"), std::string::npos) << messages;
    EXPECT_TRUE(core.getMeshes().empty());
    EXPECT_FALSE(fs::exists(folderOf("shadow_stele") / "shadow_stele.mesh"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(core.loadMesh("shadow_stele"));
    // No core mesh was loaded, so id 7 names none, and the call has to give false without creating
    // x.mesh.
    EXPECT_FALSE(core.convertCoreMeshToMeshFile(7, "x.mesh")) << "no such core mesh";
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists("x.mesh"));
    EXPECT_GE(core.animationIds["stop_teleport"], 0) << "the rest of the character loads";
}

TEST_F(CharacterLoading, DamagedFilesAreReportedAndLeaveTheirPartOut) {
    struct Case {
        const char* file;
        size_t keep;  // bytes kept of the file
        const char* message;
    };
    const Case cases[] = {
        {"goddess.csf", 30, "skeleton data/characters/goddess/goddess.csf is damaged"},
        {"give.caf", 17, "animation data/characters/goddess/give.caf is damaged"},
        {"goddess.cmf", 100, "mesh data/characters/goddess/goddess.cmf is damaged"},
        {"goddess.csf", 0, "skeleton data/characters/goddess/goddess.csf is damaged"},
    };
    // Each case needs fresh files and an empty cache. Without the removal, the give.caf case would
    // leave a goddess.mesh behind, and the goddess.cmf case would read that instead of the damaged
    // mesh. copy_file would also refuse the files already there.
    for (const Case& c : cases) {
        fs::remove_all("data");
        copySampleCharacter("goddess");
        fs::path file = folderOf("goddess") / c.file;
        std::vector<unsigned char> bytes = readBytes(file);
        // The kept size has to be below the file's own, since resize would otherwise add zero
        // bytes. Keeping 0 leaves an empty file.
        bytes.resize(c.keep);
        writeBytes(file, bytes);
        MeshCache::getInstance().clear();

        CCoreModel core("my_core_skel");
        std::string messages = load(core, "goddess");
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
        // Animations and meshes depend on the skeleton, so a damaged goddess.csf loses them all. A
        // damaged give.caf loses only give: its id is below 0, while flying keeps an id and the
        // mesh is there. A damaged goddess.cmf loses only the mesh.
        bool skeletonLost = std::strstr(c.file, ".csf") != nullptr;
        EXPECT_EQ(core.hasSkeleton(), !skeletonLost);
        EXPECT_EQ(core.animationIds["give"] < 0, skeletonLost || std::strcmp(c.file, "give.caf") == 0) << c.file;
        EXPECT_EQ(core.animationIds["flying"] < 0, skeletonLost) << c.file;
        EXPECT_EQ(core.getMeshes().empty(), skeletonLost || std::strcmp(c.file, "goddess.cmf") == 0) << c.file;

        // An instance over a character without a skeleton has nothing to animate or draw.
        CharacterInstance instance(&core, nullptr);
        EXPECT_EQ(instance.getModel() == nullptr, skeletonLost);
        // These two calls pass by returning. In the goddess.cmf case the instance has a model but
        // no mesh, so drawing has to cope with that too.
        instance.update(0.1f, true);
        instance.renderSkinnedGroup(0, 0);
    }
}

TEST_F(CharacterLoading, AConvertedMeshNamingBonesTheSkeletonLacksIsRefused) {
    copySampleCharacter("shadow_stele");
    CCoreModel core("my_core_skel");
    load(core, "shadow_stele");
    ASSERT_EQ(core.getMeshes().size(), 1u);
    // The first group's first bone id, after the 48-byte header and its first index, count and
    // bone count, becomes one past the skeleton.
    fs::path mesh = folderOf("shadow_stele") / "shadow_stele.mesh";
    std::vector<unsigned char> bytes = readBytes(mesh);
    // Bone ids run from 0 to the count less one, so the count is the smallest id out of range:
    // with 11 bones, 11.
    uint32_t bone = uint32_t(core.getBoneCount());
    std::memcpy(&bytes[60], &bone, 4);
    writeBytes(mesh, bytes);
    ::testing::internal::CaptureStderr();
    // The converted file is preferred while it exists. shadow_stele.cmf is still in the folder,
    // yet the call gives false, so a refused mesh is not replaced by a new conversion.
    EXPECT_FALSE(core.loadMesh("shadow_stele"));
    std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("names bone " + std::to_string(bone)), std::string::npos) << messages;
}
