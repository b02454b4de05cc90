// Root-motion tracks: sampling at 30 samples a second, the track files and their failures.
#include <gtest/gtest.h>

#include <sstream>

#include "graphics/character/CCoreModel.h"
#include "graphics/character/RootTrack.h"
#include "graphics/character/RootTrackReader.h"
#include "platform/window/Window.h"
#include "support/TemporaryFolder.h"

namespace {

RootTrack straightTrack(int points) {
    RootTrack track;
    // Each point's x is its own index, so a sampled x tells directly where between the points the
    // sample fell.
    for (int i = 0; i < points; ++i) track.points.push_back(Vector3(float(i), 0.0f, -2.0f * float(i)));
    return track;
}

bool read(RootTrackReader& reader, const std::string& text, const std::string& animation = "kill") {
    std::istringstream stream(text);
    return reader.readRootTrackStream(stream, "track.xml", animation);
}

}  // namespace

TEST(RootTrack, SamplesAreThirtiethsOfASecondApartAndTheLastHolds) {
    RootTrack track = straightTrack(31);
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.5f, 15.0f}, {0.51f, 15.3f}, {1.0f, 30.0f}, {7.0f, 30.0f}, {-1.0f, 0.0f},
    };
    for (auto [time, x] : cases) {
        // The time times 30 is the place in the track: 0.51 s gives 15.3, three tenths of the way
        // from point 15 to point 16. Times before the start or past the end keep to the nearest
        // end point.
        Vector3 point = track.sample(time);
        EXPECT_NEAR(point.x, x, 1e-4f) << "at " << time;
        EXPECT_NEAR(point.z, -2.0f * x, 1e-4f) << "at " << time;
    }
    EXPECT_EQ(straightTrack(1).sample(0.4f), Vector3(0.0f, 0.0f, 0.0f)) << "one point holds";
    EXPECT_EQ(RootTrack().sample(0.4f), Vector3()) << "a track without points stands still";
}

TEST(RootTrackReader, SamplesAreTurnedUprightAndStoredAtTheEndOfTheAnimation) {
    RootTrackReader reader;
    // Samples count at any depth inside the animation, while other elements and loose text are
    // passed over. The track takes the name given by the caller, not the one in the file.
    ASSERT_TRUE(read(reader,
                     "<animation name='ignored'><frame><at x='1' y='2' z='3'/></frame><at y='-4'/>"
                     "<other x='9'/>some text<at x='0.5' z='zz'/></animation>"));
    const RootTrack* track = reader.findRootTrack("kill");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->name, "kill");
    ASSERT_EQ(track->points.size(), 3u);
    EXPECT_EQ(track->points[0], Vector3(1, 3, -2)) << "(x, z, -y)";
    EXPECT_EQ(track->points[1], Vector3(0, 0, 4)) << "missing coordinates read 0";
    EXPECT_EQ(track->points[2], Vector3(0.5f, 0, 0)) << "an unreadable number reads 0";

    // Reading succeeds because the text is well-formed, yet the sample has no animation element
    // whose end would store it.
    ASSERT_TRUE(read(reader, "<track><at x='1'/></track>", "open")) << "no animation element: nothing stored";
    EXPECT_EQ(reader.findRootTrack("open"), nullptr);
}

TEST(RootTrackReader, MalformedEmptyOrUnreadableTracksAreRejectedAndKeepNothing) {
    // Unlike the unreadable "zz" above, which reads 0, a value that parses but is not finite
    // rejects the whole track. 1e39 is beyond the largest float, about 3.4e38.
    const char* bad[] = {
        "<animation><at x='1'/>",                   // not well-formed
        "<animation></animation>",                  // a track without samples
        "<animation><at x='nan'/></animation>",     // not a number
        "<animation><at y='1e39'/></animation>",    // not a finite one
        "",
    };
    for (const char* text : bad) {
        // A new reader for each text, so a track kept from one could not be mistaken for the next
        // one's.
        RootTrackReader reader;
        EXPECT_FALSE(read(reader, text)) << text;
        EXPECT_EQ(reader.findRootTrack("kill"), nullptr) << text;
    }
    RootTrackReader reader;
    EXPECT_FALSE(reader.readRootTrackFile("no/such/track.xml", "kill"));
}

TEST(RootTrackReader, AMissingTrackFileEndsTheProgramWithItsMessage) {
    TemporaryFolder folder;
    folder.write("empty.xml", "<animation></animation>");
    for (const char* file : {"missing.xml", "empty.xml"}) {
        // The statement runs in a child process, so neither the hook nor the exit touches this
        // one.
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string&) {
                    // The death test matches what the child writes to stderr, so the hook prints
                    // the box's text there instead of opening a window that would wait for a
                    // click.
                    std::fprintf(stderr, "box <%s>\n", text.c_str());
                });
                CCoreModel core("my_core_skel");
                core.loadRootTrack(file, "kill");
            },
            ::testing::ExitedWithCode(1),
            std::string("box <No se ha encontrado el archivo ") + file + " o bien contiene errores>");
    }
}
