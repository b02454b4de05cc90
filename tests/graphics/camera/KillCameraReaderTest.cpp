/*
 * Feeds camera XML through KillCameraReader and checks the KillCameraSet it fills, where kill and
 * death cameras sit in separate maps keyed by name. Short XML texts go through the read helper,
 * which hands back the filled set, while the sample data file is parsed from disk. The cases cover
 * defaults, misplaced elements, repeated names and broken markup. The last one goes through
 * CameraSystem instead, because there a failed parse ends the whole process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "graphics/camera/CameraSystem.h"
#include "graphics/camera/KillCameraReader.h"
#include "platform/math/MathExpect.h"
#include "platform/window/Window.h"
#include "support/TemporaryFolder.h"

namespace {

// The reader fills the set it was constructed with, so the result is returned from here and not
// from the reader. A failed parse shows only through ok; a caller that leaves it null gets the set
// whatever the outcome.
KillCameraSet read(const std::string& xml, bool* ok = nullptr) {
    KillCameraSet cameras;
    KillCameraReader reader(cameras);
    std::istringstream stream(xml);
    const bool parsed = reader.xmlParseStream(stream, "test");
    if (ok) *ok = parsed;
    return cameras;
}

TEST(KillCameraReader, TheSampleFileHasEveryCameraTheGameNames) {
    KillCameraSet cameras;
    KillCameraReader reader(cameras);
    ASSERT_TRUE(reader.xmlParseFile("data/kill_cameras.xml")) << reader.lastError;
    const struct {
        const char* name;
        int shadow, air, blend, panic;
    } kills[] = {{"kill", 0, 0, 0, 0},        {"kill2", 0, 0, 0, 0},        {"kill3", 0, 0, 0, 0},
                 {"kill_shadow", 1, 0, 0, 0}, {"kill_shadow2", 1, 0, 0, 0}, {"kill_air", 0, 1, 0, 0},
                 {"kill_blend", 0, 0, 1, 0},  {"kill_panic", 0, 0, 0, 1}};
    // The size check together with the lookup of each listed name means the file holds exactly
    // these eight kill cameras, so adding one to the data needs a new row here.
    EXPECT_EQ(cameras.killCameras.size(), std::size(kills));
    for (const auto& k : kills) {
        SCOPED_TRACE(k.name);
        // Asserted before at(), which throws on a missing key.
        ASSERT_EQ(cameras.killCameras.count(k.name), 1u);
        const KillCamera& camera = *cameras.killCameras.at(k.name);
        EXPECT_EQ(camera.name, k.name);
        EXPECT_EQ(camera.shadow, k.shadow);
        EXPECT_EQ(camera.air, k.air);
        EXPECT_EQ(camera.blend, k.blend);
        EXPECT_EQ(camera.panic, k.panic);
        ASSERT_FALSE(camera.sequences.empty());
        for (const auto& sequence : camera.sequences) {
            ASSERT_FALSE(sequence->shots.empty());
            // Each shot hands over at a later frame than the one before.
            for (size_t i = 1; i < sequence->shots.size(); ++i)
                EXPECT_GT(sequence->shots[i].frame, sequence->shots[i - 1].frame);
        }
    }
    ASSERT_EQ(cameras.deathCameras.count("death2"), 1u);
    EXPECT_FALSE(cameras.deathCameras.at("death2")->sequences.empty());
    EXPECT_EQ(cameras.killCameras.count("death2"), 0u);
}

TEST(KillCameraReader, ReadsEveryFieldAndMissingAttributesAsZero) {
    // Attributes are left out at several levels: type lacks air and blend, shadow_translation
    // lacks y, look_at lacks z, and the second shot has a bare position and frame.
    const KillCameraSet cameras = read(R"(<cams>
      <kill_camera name="k">
        <type shadow="1" panic="3"/>
        <shadow_translation x="0.5" z="-2"/>
        <sequence>
          <data><position x="1" y="2" z="3"/><look_at x="-1" y="0.5"/><frame num="17"/></data>
          <data><position/><frame/></data>
        </sequence>
        <sequence/>
      </kill_camera>
    </cams>)");
    const KillCamera& k = *cameras.killCameras.at("k");
    EXPECT_EQ(k.shadow, 1);
    EXPECT_EQ(k.air, 0);
    EXPECT_EQ(k.blend, 0);
    EXPECT_EQ(k.panic, 3);
    expectNear(k.shadowTranslation, Vector4(0.5f, 0, -2, 0));
    ASSERT_EQ(k.sequences.size(), 2u);
    ASSERT_EQ(k.sequences[0]->shots.size(), 2u);
    const KillCameraShot& first = k.sequences[0]->shots[0];
    expectNear(first.eyeOffset, Vector4(1, 2, 3, 0));
    expectNear(first.lookAtOffset, Vector4(-1, 0.5f, 0, 0));
    EXPECT_EQ(first.frame, 17);
    EXPECT_EQ(k.sequences[0]->shots[1].frame, 0);
    // Neither counter comes from the XML; both must start at zero.
    EXPECT_EQ(k.sequences[0]->useCount, 0u);
    EXPECT_EQ(k.sequences[0]->currentShot, 0);
    // An empty sequence element is still stored, so a sequence may have no shots.
    EXPECT_TRUE(k.sequences[1]->shots.empty());
}

TEST(KillCameraReader, ElementsOutsideTheirParentsAreIgnored) {
    // The misplaced elements carry 9, 7 or 4, and the one well-placed position carries 1, so a
    // stray value that got through would show which element it came from.
    const KillCameraSet cameras = read(R"(<cams>
      <type shadow="1"/>
      <sequence><data><position x="9"/></data></sequence>
      <data><position x="9"/></data>
      <position x="9"/><look_at x="9"/><frame num="9"/>
      <kill_camera name="k">
        <data><position x="9"/></data>
        <sequence>
          <position x="7"/>
          <data><position x="1"/></data>
        </sequence>
      </kill_camera>
      <shadow_translation x="4"/>
      <sequence><data/></sequence>
      <death_camera name="d"><unknown a="1">text</unknown></death_camera>
    </cams>)");
    ASSERT_EQ(cameras.killCameras.size(), 1u);
    const KillCamera& k = *cameras.killCameras.at("k");
    EXPECT_EQ(k.shadow, 0);
    expectNear(k.shadowTranslation, Vector4(0, 0, 0, 0));
    // The sequences before and after the camera element are dropped; the later one must not attach
    // to the camera that has just closed.
    ASSERT_EQ(k.sequences.size(), 1u);
    ASSERT_EQ(k.sequences[0]->shots.size(), 1u);
    EXPECT_EQ(k.sequences[0]->shots[0].eyeOffset.x, 1.0f);
    ASSERT_EQ(cameras.deathCameras.size(), 1u);
    EXPECT_TRUE(cameras.deathCameras.at("d")->sequences.empty());
}

TEST(KillCameraReader, ALaterCameraOfTheSameNameReplacesTheEarlier) {
    const KillCameraSet cameras = read(R"(<cams>
      <kill_camera name="k"><type air="1"/></kill_camera>
      <kill_camera name="k"><type blend="1"/></kill_camera>
      <death_camera name="k"><type panic="1"/></death_camera>
    </cams>)");
    ASSERT_EQ(cameras.killCameras.size(), 1u);
    EXPECT_EQ(cameras.killCameras.at("k")->blend, 1);
    // The first camera's air="1" is gone, so the later element replaces the camera whole and does
    // not merge into it.
    EXPECT_EQ(cameras.killCameras.at("k")->air, 0);
    EXPECT_EQ(cameras.deathCameras.at("k")->panic, 1);
    // Two kill cameras and one death camera were read. The replaced one stays in owned although no
    // name leads to it any more.
    EXPECT_EQ(cameras.owned.size(), 3u);
}

TEST(KillCameraReader, ABrokenFileFailsToParse) {
    // Starts as true so that the false below can only come from the parse.
    bool ok = true;
    read("<cams><kill_camera name=\"k\"><sequence></cams>", &ok);
    EXPECT_FALSE(ok);
}

// The camera system reads the file when it is first used: a broken one ends the game with the
// box's one line, and the debugger output says where and why the file stops.
TEST(KillCameraReader, ABrokenFileEndsTheGameSayingWhereItBreaks) {
    TemporaryFolder folder;
    std::filesystem::create_directories("data");
    // The closing cams tag that does not match the open sequence stands on the third line, hence
    // the 3 in the expected position.
    folder.write("data/kill_cameras.xml", "<cams>\n<kill_camera name=\"k\">\n  <sequence></cams>\n");
    // The statement runs in a child process, so the message box hook and the camera system made
    // there do not reach the other tests.
    EXPECT_EXIT(
        {
            platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                // The hook writes to stderr because that is the output the pattern is matched
                // against.
                std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
            });
            CameraSystem::getInstance();
        },
        ::testing::ExitedWithCode(1),
        "data/kill_cameras\\.xml:3:[0-9]+: mismatched tag\n.*box <Error  :-\\(> <No se ha encontrado el archivo "
        "data/kill_cameras\\.xml o bien contiene errores>");
}

}  // namespace
