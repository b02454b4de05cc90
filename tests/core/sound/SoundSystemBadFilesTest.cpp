// A file that is missing, cut short or not sound at all gets the error line and a record with
// a null sound; the program goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/sound/SoundSystem.h"
#include "support/TemporaryFolder.h"
#include "platform/sound/SoundFileWriter.h"
#include "support/ToneFile.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Gives each test one whole sound and two bad ones made beside it: a WAV cut short and a text file
// under a WAV name.
class SoundSystemBadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        writeToneWav("good.wav", 0.5f);
        std::ifstream good("good.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(good)), {});
        // A plain WAV header takes 44 bytes. Thirty keep the RIFF and WAVE marks but end inside
        // the format chunk, so the file is recognised as a sound and then found damaged: error 2,
        // not 3.
        folder.write("cut.wav", bytes.substr(0, 30));
        folder.write("notes.wav", "a text file that only pretends to be a sound\n");
        // Started here, after the driver variable is set, so that anything start-up prints stays
        // out of the output the tests capture.
        SoundSystem::getInstance();
    }
    TemporaryFolder folder;
};

}  // namespace

TEST_F(SoundSystemBadFiles, EachPlayGetsTheErrorLineAndANullSound) {
    SoundSystem& sound = SoundSystem::getInstance();
    // The first line comes from loading a file that is not there, the second from handing the
    // resulting null sound to the library. Every bad file produces the second one, whatever its
    // load error was.
    const std::string missing = "FMOD error! (1) File not found.\n";
    const std::string rejected = "FMOD error! (4) An invalid parameter was passed.\n";
    struct Case {
        const char* file;
        std::string line;
    } cases[] = {
        {"data/sfx/missing.wav", missing},
        {"cut.wav", "FMOD error! (2) The file is damaged or holds no sound data.\n"},
        {"notes.wav", "FMOD error! (3) Not a sound file this library can read.\n"},
    };
    btVector3 position(0.0f, 0.0f, -1.0f), still(0.0f, 0.0f, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ::testing::internal::CaptureStdout();
        // The prefix gives the flat and the placed play separate records, while both name the same
        // file.
        SoundInstance* flat = sound.play2D(std::string("flat_") + c.file, c.file, "", 1.0f, 1.0f, false);
        std::string said = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(flat->sound, nullptr);
        // Compared whole, so the order matters and no further line may appear. For notes.wav that
        // is the line with error 3, then the line with error 4.
        EXPECT_EQ(said, c.line + rejected);  // the load, then the play of the null sound
        // The refused play comes last, so its result replaces the one from the load.
        EXPECT_EQ(sound.lastResult, platform::sound::ErrInvalidParam);

        // The failed file stays cached: later plays are refused without reading it again.
        ::testing::internal::CaptureStdout();
        SoundInstance* placed = sound.play3D(std::string("placed_") + c.file, c.file, "", &position,
                                             &still, true, 1.0f, 1.0f, 1.0f, 50.0f);
        said = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(placed->sound, nullptr);
        // The load error is missing from the second play's output, which shows the file was not
        // loaded again. The refusal has another number, so it cannot be mistaken for it.
        EXPECT_EQ(countOf(said, c.line), 0);
        EXPECT_GE(countOf(said, "FMOD error! ("), 1);
        // An update has to get through a looping, positioned record that has no sound behind it.
        sound.update(1.0f / 60.0f);
        sound.stopSound(std::string("placed_") + c.file, false, true);
    }
}

TEST_F(SoundSystemBadFiles, MusicFromABadFileIsReportedAndTheRestGoesOn) {
    SoundSystem& sound = SoundSystem::getInstance();
    ::testing::internal::CaptureStdout();
    SoundInstance* music = sound.playMusic("title_track", "data/music/missing.ogg", "title_track",
                                           0.0f, 1.0f, true);
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(music->sound, nullptr);
    EXPECT_EQ(said, "FMOD error! (1) File not found.\nFMOD error! (4) An invalid parameter was passed.\n");
    for (int i = 0; i < 10; ++i) sound.update(1.0f / 60.0f);
    // The fade works on the record's own volume, so ten updates raise it from 0 even though no
    // sound is attached.
    EXPECT_GT(music->volume, 0.0f);  // the record fades like any other

    SoundInstance* fine = sound.play2D("fine", "good.wav", "title_track", 1.0f, 1.0f, false);
    EXPECT_NE(fine->sound, nullptr);
    // Asks the channel itself: Ok means the library accepted the handle, which a non-null sound
    // alone does not show.
    EXPECT_EQ(fine->channel.setVolume(0.5f), platform::sound::Ok);
}

// The error line names no file: the debugger output says which file could not be played and for
// which sound, once for each file, however often it is played after, as samples or as a stream.
TEST_F(SoundSystemBadFiles, AFileThatCannotBePlayedIsNamedOnceWithItsSound) {
    std::ifstream good("good.wav", std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(good)), {});
    // Keeps the 44-byte header and drops every sample, so the format is readable but there is
    // nothing to play.
    folder.write("header_only.wav", wav.substr(0, 44));
    ASSERT_TRUE(platform::sound::writeSoundFile("fine.ogg", platform::sound::SoundFileFormat::OggVorbis, 22050, 1,
                                                toneSamples(0.5f, 440.0f, 0.5f, 1, 22050)));
    std::ifstream ogg("fine.ogg", std::ios::binary);
    std::string garbled((std::istreambuf_iterator<char>(ogg)), {});
    // Makes sure that bytes 40 to 69, changed below, exist.
    ASSERT_GT(garbled.size(), 100u);
    // XOR with a non-zero value changes every byte it touches. The "OggS" mark in the first four
    // bytes stays, so the file still counts as Ogg and is reported as damaged, not as unknown.
    for (size_t i = 40; i < 70; ++i) garbled[i] = char(garbled[i] ^ 0x5A);  // inside the first page's header
    folder.write("garbled.ogg", garbled);

    SoundSystem& sound = SoundSystem::getInstance();
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"garbled.ogg", "The file is damaged or holds no sound data."},
        {"header_only.wav", "The file is damaged or holds no sound data."},
        {"cut.wav", "The file is damaged or holds no sound data."},
        {"notes.wav", "Not a sound file this library can read."},
        {"data/sfx/missing.wav", "File not found."},
    };
    btVector3 position(0.0f, 0.0f, -1.0f), still(0.0f, 0.0f, 0.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The message has to carry the name of the first play, so each of the three plays uses its
        // own prefix.
        const std::string name = std::string("first_") + c.file;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        sound.play2D(name, c.file, "", 1.0f, 1.0f, false);
        sound.play3D(std::string("placed_") + c.file, c.file, "", &position, &still, true, 1.0f, 1.0f, 1.0f, 50.0f);
        // The third way to play the file, as a stream, which must not bring a second message.
        SoundInstance* music = sound.playMusic(std::string("music_") + c.file, c.file, "music", 0.0f, 1.0f, true);
        sound.update(1.0f / 60.0f);
        const std::string errorLines = ::testing::internal::GetCapturedStdout();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(music->sound, nullptr);
        // Equality with a single message is what proves "once": a report for the placed or music
        // play would make the text longer. For notes.wav it begins: Sound "first_notes.wav":
        // notes.wav cannot be played.
        EXPECT_EQ(said, "Sound \"" + name + "\": " + c.file + " cannot be played: " + c.reason +
                            " The sound stays silent.\n");
        EXPECT_NE(errorLines.find("FMOD error! ("), std::string::npos) << "the library's error line stays";
        // The placed and music records loop, so they are stopped before the next file is tried.
        sound.stopSound(std::string("placed_") + c.file, false, true);
        sound.stopSound(std::string("music_") + c.file, false, true);
    }
    // A sound file that is whole plays without a word.
    ::testing::internal::CaptureStderr();
    SoundInstance* fine = sound.play2D("fine", "fine.ogg", "", 1.0f, 1.0f, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(fine->sound, nullptr);
}
