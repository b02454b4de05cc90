// The tool that writes the sample characters stands each level gate's wings on the ground at the
// height its level file places the door: the level file is the one place that height is
// written. A level whose door the tool cannot read, or whose door's bounds do not reach the
// ground from that height, fails the tool with a message naming the file.
#include <gtest/gtest.h>

#include <cal3d/corebone.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/loader.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

const char* const levels[] = {"cementerio", "aldea", "patio"};

// The level files of the source beside an empty character folder, in a folder of the test's own.
class GateDoorHeight : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("data/scenes");
        for (const char* level : levels)
            fs::copy_file(fs::path(DUSKWEND_SOURCE_DIR) / "data" / "scenes" / (std::string(level) + ".xml"),
                          levelFile(level));
    }
    static fs::path levelFile(const std::string& level) { return fs::path("data/scenes") / (level + ".xml"); }
    // Writes the text `to` over the level file's text `from`; false when the file has no `from`.
    bool edit(const std::string& level, const std::string& from, const std::string& to) {
        std::string text = folder.read(levelFile(level).string());
        const size_t at = text.find(from);
        if (at == std::string::npos) return false;
        folder.write(levelFile(level).string(), text.replace(at, from.size(), to));
        return true;
    }
    // Runs the tool over this folder; its exit status, with what it said in `errors`.
    int runTool(std::string& errors) {
        const fs::path tool = fs::path(DUSKWEND_RUN_DIR) / ".." / "make_characters";
        const int status = std::system((tool.string() + " . 2>errors.txt").c_str());
        errors = folder.read("errors.txt");
        return status;
    }
    // Where the gate character's root lies below the ground, as the tool wrote its skeleton
    // (authored z up): the height its wings stand above the root.
    float groundAboveRoot(const std::string& gate) {
        CalCoreSkeletonPtr skeleton = CalLoader::loadCoreSkeleton("data/characters/" + gate + "/" + gate + ".csf");
        if (!skeleton) return NAN;
        CalCoreBone* root = skeleton->getCoreBone("Gate Root");
        return root ? root->getTranslation().z : NAN;
    }

    TemporaryFolder folder;
};

}  // namespace

TEST_F(GateDoorHeight, TheWingsStandAtTheHeightTheLevelFilePlacesItsDoor) {
    std::string errors;
    ASSERT_EQ(runTool(errors), 0) << errors;
    // The doors as the levels place them, 0.9 above the ground: the root half the bounds' height
    // (the opening's) below the door.
    EXPECT_NEAR(groundAboveRoot("animesh_verja"), 2.75f / 2 - 0.9f, 1e-5f);
    EXPECT_NEAR(groundAboveRoot("animesh_puerta_aldea"), 3.4f / 2 - 0.9f, 1e-5f);

    // The cemetery's door raised to 1 above the ground, its bounds still from the ground to the
    // wings' top: its wings stand that much higher above the root; the village's stay as they were.
    ASSERT_TRUE(edit("cementerio", "<transform>-1 0 0 0 1 0 0 0 -1 0 0.9 -30</transform>",
                     "<transform>-1 0 0 0 1 0 0 0 -1 0 1 -30</transform>"));
    ASSERT_TRUE(edit("cementerio", "<aabb>-2.25 -0.9 -0.04 2.25 1.85 2.3</aabb>",
                     "<aabb>-2.25 -1 -0.04 2.25 1.75 2.3</aabb>"));
    ASSERT_EQ(runTool(errors), 0) << errors;
    EXPECT_NEAR(groundAboveRoot("animesh_verja"), 2.75f / 2 - 1.0f, 1e-5f);
    EXPECT_NEAR(groundAboveRoot("animesh_puerta_aldea"), 3.4f / 2 - 0.9f, 1e-5f);
}

struct BadDoor {
    const char* name;
    const char* level;
    const char* from;
    const char* to;
    // What the tool's message says.
    const char* says;
};

void PrintTo(const BadDoor& door, std::ostream* out) { *out << door.level; }

class GateDoorRefused : public GateDoorHeight, public testing::WithParamInterface<BadDoor> {};

TEST_P(GateDoorRefused, TheToolFailsNamingTheLevelFile) {
    const BadDoor& bad = GetParam();
    ASSERT_TRUE(edit(bad.level, bad.from, bad.to)) << "the level file writes " << bad.from;
    std::string errors;
    EXPECT_NE(runTool(errors), 0);
    EXPECT_NE(errors.find(levelFile(bad.level).string()), std::string::npos) << errors;
    EXPECT_NE(errors.find(bad.says), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists("data/characters/animesh_verja")) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, GateDoorRefused,
    testing::Values(
        // The door raised, its bounds not following it down to the ground.
        BadDoor{"doorRaisedAlone", "cementerio", "0 0.9 -30</transform>", "0 1.2 -30</transform>",
                "aabb reaches down to -0.9, not to the ground (-1.2)"},
        // The bounds cut short above the ground, the door where it was.
        BadDoor{"boundsShortOfTheGround", "aldea", "<aabb>-1.1 -0.9 ", "<aabb>-1.1 -0.5 ",
                "aabb reaches down to -0.5, not to the ground (-0.9)"},
        // The bounds not reaching the wings' top.
        BadDoor{"boundsShortOfTheWingsTop", "patio", "1.3 3.5 1.4</aabb>", "1.3 3 1.4</aabb>",
                "aabb reaches up to 3, not to the top of the wings (3.5"},
        BadDoor{"noDoor", "patio", "<name>door</name>", "<name>puerta</name>", "no object named \"door\""},
        BadDoor{"anotherGatesDoor", "aldea", "<character>animesh_puerta_aldea</character>",
                "<character>animesh_puerta_patio</character>", "not the gate animesh_puerta_aldea"},
        BadDoor{"placementNotNumbers", "cementerio", "0 0.9 -30</transform>", "0 x -30</transform>",
                "transform is not twelve numbers"}),
    [](const testing::TestParamInfo<BadDoor>& info) { return std::string(info.param.name); });
