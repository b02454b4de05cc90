// The generated sounds and music in the run folder: every file the game names for them is
// there, in the format its name gives, with sound in it, and plays the way the game plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/SoundSystem.h"
#include "platform/sound/Decoder.h"
#include "support/TemporaryFolder.h"

namespace snd = platform::sound;

namespace {

// The format test and the repeat-run test both walk this table, so a row added here is checked by
// both.
struct GeneratedSound {
    const char* file;
    // The first bytes of the container: "RIFF" for WAV, "OggS" for Ogg, MP3 frames or an
    // ID3 tag for MP3 (checked apart).
    const char* magic;
    // A lower bound on the decoded length, turned into frames with the file's own sample rate. It
    // has to stay under 20, because the format test decodes at most twenty seconds of a file.
    float minimumSeconds;
};

// The paths are relative. The first test opens them from the working directory, while the last one
// appends the same text to three different roots.
const GeneratedSound generated[] = {
    {"data/sfx/antorcha.wav", "RIFF", 1.5f},  {"data/sfx/water.ogg", "OggS", 2.0f},
    {"data/sfx/grillos.wav", "RIFF", 1.5f},   {"data/sfx/wind.wav", "RIFF", 3.0f},
    {"data/music/aldea.mp3", "", 6.0f},       {"data/music/patio.wav", "RIFF", 6.0f},
    {"data/music/dark_fallout.ogg", "OggS", 6.0f},
    {"data/sfx/unsheathe.wav", "RIFF", 0.5f}, {"data/sfx/sheathe.wav", "RIFF", 0.5f},
    {"data/sfx/panico.wav", "RIFF", 7.5f},
    // The guards' voice lines, in the two voices.
    {"data/sfx/voices/what_1.mp3", "", 0.4f},    {"data/sfx/voices/what_2.mp3", "", 0.4f},
    {"data/sfx/voices/heard_1.mp3", "", 0.4f},   {"data/sfx/voices/heard_2.mp3", "", 0.4f},
    {"data/sfx/voices/got_1.mp3", "", 0.4f},     {"data/sfx/voices/got_2.mp3", "", 0.4f},
    {"data/sfx/voices/body_1.mp3", "", 0.4f},    {"data/sfx/voices/body_2.mp3", "", 0.4f},
    {"data/sfx/voices/there_1.mp3", "", 0.4f},   {"data/sfx/voices/there_2.mp3", "", 0.4f},
    {"data/sfx/voices/get_1.mp3", "", 0.4f},     {"data/sfx/voices/get_2.mp3", "", 0.4f},
    {"data/sfx/voices/nothing_1.mp3", "", 0.4f}, {"data/sfx/voices/nothing_2.mp3", "", 0.4f},
    {"data/sfx/voices/wind_1.mp3", "", 0.4f},    {"data/sfx/voices/wind_2.mp3", "", 0.4f},
    // The player's footsteps on the six grounds, walking and running.
    {"data/sfx/grass_walk.wav", "RIFF", 0.95f},   {"data/sfx/grass_run.wav", "RIFF", 0.6f},
    {"data/sfx/gravel_walk.wav", "RIFF", 0.95f},  {"data/sfx/gravel_run.wav", "RIFF", 0.6f},
    {"data/sfx/outside_walk.wav", "RIFF", 0.95f}, {"data/sfx/outside_run.wav", "RIFF", 0.6f},
    {"data/sfx/stone_walk.ogg", "OggS", 0.95f},   {"data/sfx/stone_run.ogg", "OggS", 0.6f},
    {"data/sfx/wood_walk.wav", "RIFF", 0.95f},    {"data/sfx/wood_run.wav", "RIFF", 0.6f},
    {"data/sfx/picon_walk.wav", "RIFF", 0.95f},   {"data/sfx/picon_run.wav", "RIFF", 0.6f},
    // The powers.
    {"data/sfx/recargar_shadow.ogg", "OggS", 4.0f}, {"data/sfx/specialvision1.wav", "RIFF", 2.0f},
    {"data/sfx/decoy.ogg", "OggS", 0.9f},           {"data/sfx/s1crea.ogg", "OggS", 1.9f},
    {"data/sfx/s1cola.ogg", "OggS", 0.7f},          {"data/sfx/spell_fail.ogg", "OggS", 0.3f},
    {"data/sfx/teleport.wav", "RIFF", 0.8f},
    // The guards' death cries and the kills.
    {"data/sfx/9_death_1.mp3", "", 1.0f}, {"data/sfx/9_death_2.mp3", "", 1.0f}, {"data/sfx/9_death_3.mp3", "", 1.0f},
    {"data/sfx/9_death_4.mp3", "", 1.0f}, {"data/sfx/9_death_5.mp3", "", 1.0f}, {"data/sfx/9_death_6.mp3", "", 1.0f},
    {"data/sfx/9_death_7.mp3", "", 1.0f}, {"data/sfx/9_death_8.mp3", "", 1.0f}, {"data/sfx/9_death_9.mp3", "", 1.0f},
    {"data/sfx/kill.ogg", "OggS", 3.9f},         {"data/sfx/kill2.ogg", "OggS", 3.9f},
    {"data/sfx/kill3.ogg", "OggS", 3.9f},        {"data/sfx/kill_shadow.ogg", "OggS", 3.9f},
    {"data/sfx/kill_shadow2.ogg", "OggS", 3.9f}, {"data/sfx/kill_air.ogg", "OggS", 3.9f},
    {"data/sfx/kill_blend.ogg", "OggS", 3.9f},   {"data/sfx/kill_panic.ogg", "OggS", 3.9f},
};

// Reads the whole file unchanged. A file that cannot be opened gives an empty string and no error,
// so callers have to check the size or emptiness themselves.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SoundAssets, EveryFileIsThereInItsFormatAndHoldsSound) {
    for (const GeneratedSound& sound : generated) {
        std::string bytes = bytesOf(sound.file);
        // A missing file reads as zero bytes and stops the test here. Passing also means that the
        // signature bytes indexed below exist.
        ASSERT_GT(bytes.size(), 1000u) << sound.file;
        // MP3 has no single four-byte signature, so rows whose magic begins with the terminator
        // take the other branch.
        if (*sound.magic) {
            EXPECT_EQ(bytes.substr(0, 4), sound.magic) << sound.file;
        } else {
            bool id3 = bytes.compare(0, 3, "ID3") == 0;
            // An MP3 frame starts with eleven set bits: all of byte 0 and the top three of byte 1.
            // For 0xFF 0xFB, 0xFB & 0xE0 is 0xE0, so it matches. Byte 0 needs the cast because a
            // signed char holding 0xFF is -1, not 255; for byte 1 the mask already drops the sign
            // bits.
            bool frameSync = static_cast<unsigned char>(bytes[0]) == 0xFF && (bytes[1] & 0xE0) == 0xE0;
            EXPECT_TRUE(id3 || frameSync) << sound.file;
        }
        EXPECT_LT(bytes.size(), 400000u) << sound.file;

        std::unique_ptr<snd::Decoder> decoder;
        ASSERT_EQ(snd::Decoder::open(sound.file, &decoder), snd::Ok) << sound.file;
        EXPECT_EQ(decoder->channels(), 1) << sound.file;
        // Twenty seconds at the file's own rate, one element for each frame because the sounds are
        // mono. No more than this is measured.
        std::vector<int16_t> samples(decoder->sampleRate() * 20);
        int64_t frames = decoder->read(samples.data(), static_cast<int64_t>(samples.size()));
        // The product is cut down to whole frames: 0.95 s at 22050 Hz is 20947.5, so 20947 frames
        // are enough.
        EXPECT_GE(frames, static_cast<int64_t>(sound.minimumSeconds * decoder->sampleRate())) << sound.file;
        double energy = 0;
        int peak = 0;
        for (int64_t i = 0; i < frames; ++i) {
            // Summed as double: one full-scale square is about 1.07 billion, so a 32-bit sum would
            // overflow after a few loud samples.
            energy += double(samples[i]) * samples[i];
            // Widened to int before the absolute value, so -32768 counts as 32768 and fails the
            // clipping check.
            peak = std::max(peak, std::abs(int(samples[i])));
        }
        // Root mean square over the frames really read, not over the whole buffer. If none were
        // read, 0 / 0 gives NaN, which fails the comparison below as well. A steady sine needs a
        // peak of about 425 to pass 300.
        double rms = std::sqrt(energy / double(frames));
        EXPECT_GT(rms, 300.0) << sound.file;  // audible, not silence
        EXPECT_LT(peak, 32000) << sound.file;  // and never clipped
    }
}

TEST(SoundAssets, TheGamePlaysThemWithoutAnError) {
    // Set before the sound system is first asked for, because OpenAL Soft chooses its backend when
    // it starts. The last argument overwrites a value already in the environment.
    setenv("ALSOFT_DRIVERS", "null", 1);
    SoundSystem& sound = SoundSystem::getInstance();
    btVector3 place(0, 0, 0), still(0, 0, 0);
    testing::internal::CaptureStdout();
    // As the level load starts its music and the loader its positioned loops.
    sound.playMusic("wind", "data/sfx/wind.wav", "wind", 0, 0.15f, true);
    // The music starts at volume 0 with a target above it, so it only becomes audible through the
    // fades that update makes.
    sound.playMusic("aldea", "data/music/aldea.mp3", "aldea", 0, 0.25f, true);
    sound.playMusic("patio", "data/music/patio.wav", "patio", 0, 0.25f, true);
    sound.playMusic("title_track", "data/music/dark_fallout.ogg", "title_track", 0, 1, true);
    sound.play3D("1", "data/sfx/antorcha.wav", "1", &place, &still, true, 0, 0.25f, -1, 10000);
    sound.play3D("2", "data/sfx/water.ogg", "2", &place, &still, true, 0, 0.2f, 3, 200);
    sound.play3D("3", "data/sfx/grillos.wav", "3", &place, &still, true, 0, 0.1f, 4, 200);
    // Half a second of fixed steps. Without them the volumes would still be at their starting 0
    // and the last check of this test would fail.
    for (int i = 0; i < 30; ++i) sound.update(1.0f / 60.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no library error line
    // The names are the first arguments of the plays above, which is how the records are found
    // again.
    for (const char* name : {"wind", "aldea", "patio", "title_track", "1", "2", "3"}) {
        SoundInstance* record = sound.findSoundInstance(name);
        ASSERT_NE(record, nullptr) << name;
        // A record alone proves little: a file that fails to load still gets one, with a null
        // sound.
        EXPECT_NE(record->sound, nullptr) << name;
        EXPECT_TRUE(record->playing) << name;
        EXPECT_GT(record->volume, 0.0f) << name;
    }
}

// Runs the generator twice into separate folders and compares the results byte for byte, with each
// other and with the run folder. Anything in the tool that varies between runs, such as an
// unseeded random number, would show up here.
TEST(SoundAssets, TheToolWritesTheSameFilesEveryTime) {
    const std::filesystem::path tool = std::filesystem::path(DUSKWEND_RUN_DIR) / ".." / "make_sound_assets";
    ASSERT_TRUE(std::filesystem::exists(tool));
    TemporaryFolder folder;
    for (const char* run : {"first", "second"}) {
        std::string command = tool.string() + " " + (folder.path() / run).string();
        // Stops at a failed run, since the comparisons below would otherwise read missing or
        // partial output.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const GeneratedSound& sound : generated) {
        std::string first = bytesOf(folder.path() / "first" / sound.file);
        // Two missing files would both read as empty and compare equal, so emptiness is ruled out
        // first.
        EXPECT_FALSE(first.empty()) << sound.file;
        EXPECT_EQ(first, bytesOf(folder.path() / "second" / sound.file)) << sound.file;
        // Also fails when the run folder holds sounds from a different state of the tool, so they
        // have to be generated again after the tool's output changes.
        EXPECT_EQ(first, bytesOf(std::filesystem::path(DUSKWEND_RUN_DIR) / sound.file)) << sound.file;
    }
}
