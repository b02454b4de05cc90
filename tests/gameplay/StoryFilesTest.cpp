// The files the story reads (the goddess's voice lines, the sounds of her crow, the torches, the
// doors, the summoned crow and the sinking bodies, the story's music, the subtitles, the
// overlays, the compass and the story characters' textures) are in the run folder, open with the
// game's own readers, and have what the game relies on: voice lines as long as their subtitles
// show, one size for every subtitle, the compass's images clear around their shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/SoundSystem.h"
#include "platform/gfx/TextureLoading.h"
#include "platform/sound/Decoder.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;
namespace gfx = platform::gfx;
namespace snd = platform::sound;

namespace {

// How the story plays a file: a voice line on the goddess's channel, a sound effect at a place,
// a loop, a stream.
enum class Played { Voice, Effect, Loop, Music };

struct StorySound {
    const char* file;
    Played played;
    float seconds;  // how long the game expects it to last
    float margin;
};

// Voice lines last as long as their subtitles show ("st1" 3 s, "st2" 9 s, ...); those whose
// subtitle stays until it is cleared last as long as the step that shows it waits.
const StorySound storySounds[] = {
    {"data/sfx/voices/goddess/1_come_EDITED.ogg", Played::Voice, 3, 0.25f},
    {"data/sfx/voices/goddess/2_rencarnated_EDITED.ogg", Played::Voice, 9, 0.25f},
    {"data/sfx/voices/goddess/3_you can now control_EDITED.ogg", Played::Voice, 6, 0.25f},
    {"data/sfx/voices/goddess/4_your power will_EDITED.ogg", Played::Voice, 10, 0.25f},
    {"data/sfx/voices/goddess/5_sometimes_EDITED.ogg", Played::Voice, 7, 0.25f},
    {"data/sfx/voices/goddess/6_one guard_EDITED.ogg", Played::Voice, 5, 0.25f},
    {"data/sfx/voices/goddess/7_hide the_EDITED.ogg", Played::Voice, 3, 0.25f},
    {"data/sfx/voices/goddess/10_i give_EDITED.ogg", Played::Voice, 1, 0.25f},
    {"data/sfx/voices/goddess/10_2_this_village_EDITED.ogg", Played::Voice, 9, 0.25f},
    {"data/sfx/voices/goddess/13_the last_EDITED.ogg", Played::Voice, 1, 0.25f},
    {"data/sfx/voices/goddess/14_this is just_EDITED.ogg", Played::Voice, 7, 0.25f},
    // The last line is started as a stream.
    {"data/sfx/voices/goddess/15_ill be waiting_EDITED.ogg", Played::Music, 3, 0.25f},
    // The goddess's bird flying to its place during its 5 s "reborn"; the torches put out; the
    // door during its 3 s "open"; the crow's appearance and flight; a body's 5 s of sinking.
    {"data/sfx/ravendiosa.ogg", Played::Voice, 5, 0.5f},
    {"data/sfx/apagar_antorcha.ogg", Played::Voice, 1.5f, 0.5f},
    {"data/sfx/open_door.ogg", Played::Effect, 3, 0.5f},
    {"data/sfx/whoosh1.ogg", Played::Effect, 0.8f, 0.5f},
    {"data/sfx/ravenloop.wav", Played::Loop, 2, 0.5f},
    {"data/sfx/absorb.ogg", Played::Effect, 5, 0.5f},
    // Played once through: the intro from the birth past the goddess's gifts, the end music
    // over the courtyard's door, the way back and the credits.
    {"data/music/intro.mp3", Played::Music, 40, 1.0f},
    {"data/music/credits.mp3", Played::Music, 60, 1.0f},
};

enum class Shape { Plain, Subtitle, ClearAround };

struct StoryImage {
    std::string name;  // as the game asks the texture loader for it
    Shape shape;
};

std::vector<StoryImage> storyImages() {
    std::vector<StoryImage> images = {
        {"hardcoded/black_pixel", Shape::Plain},     {"hardcoded/loading_screen", Shape::Plain},
        {"hardcoded/logo", Shape::Plain},            {"hardcoded/press_enter", Shape::Plain},
        {"hardcoded/credits", Shape::Plain},         {"hardcoded/brujula", Shape::ClearAround},
        {"hardcoded/arrow", Shape::ClearAround},     {"hardcoded/raven_i", Shape::Plain},
        {"hardcoded/raven_d", Shape::Plain},         {"hardcoded/god_ghost_d", Shape::Plain},
    };
    for (const char* folder : {"hardcoded/ENG/", "hardcoded/SPA/"})
        for (int i = 1; i <= 15; ++i) images.push_back({folder + std::string("st") + std::to_string(i), Shape::Subtitle});
    // The tutorial signs the sequences show, for the keyboard and for a gamepad.
    for (const char* sign : {"t001", "t002", "t003", "t004", "t005", "t006", "t007", "t013"})
        for (const char* input : {"_k", "_c"}) images.push_back({std::string("tutorial\\") + sign + input, Shape::Plain});
    return images;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Image {
    std::string file;
    unsigned width = 0, height = 0;
    std::vector<uint32_t> pixels;  // ARGB, rows top first
    uint32_t at(unsigned x, unsigned y) const { return pixels[size_t(y) * width + x]; }
    unsigned alpha(unsigned x, unsigned y) const { return at(x, y) >> 24; }
};

// The image as the texture loader finds it: the first of its extensions that is there, with
// the folders of a name's backslashes.
bool loadImage(std::string name, Image& image) {
    std::replace(name.begin(), name.end(), '\\', '/');
    for (const char* extension : {".tga", ".png", ".bmp", ".jpg", ".dds"}) {
        const std::string file = "data/textures/" + name + extension;
        if (!fs::exists(file)) continue;
        image.file = file;
        const std::string bytes = bytesOf(file);
        return gfx::decodeImage(bytes.data(), bytes.size(), image.width, image.height, image.pixels);
    }
    return false;
}

std::vector<int16_t> decodeAll(const char* file, int& rate) {
    std::unique_ptr<snd::Decoder> decoder;
    EXPECT_EQ(snd::Decoder::open(file, &decoder), snd::Ok) << file;
    if (!decoder) return {};
    EXPECT_EQ(decoder->channels(), 1) << file;
    rate = decoder->sampleRate();
    std::vector<int16_t> samples, block(8192);
    for (int64_t got; (got = decoder->read(block.data(), int64_t(block.size()))) > 0;)
        samples.insert(samples.end(), block.begin(), block.begin() + got);
    return samples;
}

// The loudness of each 50 ms stretch.
std::vector<double> loudnessOfStretches(const std::vector<int16_t>& samples, int rate) {
    std::vector<double> stretches;
    const size_t length = size_t(rate / 20);
    for (size_t start = 0; start + length <= samples.size(); start += length) {
        double energy = 0;
        for (size_t i = start; i < start + length; ++i) energy += double(samples[i]) * samples[i];
        stretches.push_back(std::sqrt(energy / double(length)));
    }
    return stretches;
}

}  // namespace

TEST(StoryFiles, EverySoundOpensAndLastsAsLongAsTheStoryNeeds) {
    for (const StorySound& sound : storySounds) {
        SCOPED_TRACE(sound.file);
        int rate = 0;
        const std::vector<int16_t> samples = decodeAll(sound.file, rate);
        ASSERT_GT(rate, 0);
        EXPECT_NEAR(double(samples.size()) / rate, sound.seconds, sound.margin);

        double energy = 0;
        int peak = 0;
        for (int16_t s : samples) {
            energy += double(s) * s;
            peak = std::max(peak, std::abs(int(s)));
        }
        EXPECT_GT(std::sqrt(energy / double(samples.size())), 300.0);  // audible
        EXPECT_LT(peak, 32000);                                        // never clipped

        if (sound.played == Played::Loop) {
            // The seam jumps no further than the sound itself does from one sample to the next.
            int largestStep = 0;
            for (size_t i = 1; i < samples.size(); ++i)
                largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
            EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep);
        }
    }
}

TEST(StoryFiles, VoiceLinesAreSpokenInWordsWithPausesBetween) {
    for (const StorySound& sound : storySounds) {
        if (std::string(sound.file).find("/voices/goddess/") == std::string::npos) continue;
        SCOPED_TRACE(sound.file);
        int rate = 0;
        const std::vector<int16_t> samples = decodeAll(sound.file, rate);
        ASSERT_GT(rate, 0);
        const std::vector<double> stretches = loudnessOfStretches(samples, rate);
        ASSERT_FALSE(stretches.empty());
        const double loudest = *std::max_element(stretches.begin(), stretches.end());
        const auto count = [&](auto test) { return std::count_if(stretches.begin(), stretches.end(), test); };
        const long sounding = count([&](double s) { return s > 0.3 * loudest; });
        const long quiet = count([&](double s) { return s < 0.1 * loudest; });
        // Mostly speech, with quiet between words and at either end; no line is a steady tone.
        EXPECT_GT(sounding, long(stretches.size()) / 3);
        EXPECT_GE(quiet, 2);
        EXPECT_LT(quiet, long(stretches.size()) / 2);
    }
    // Two lines of the same length are different lines.
    EXPECT_NE(bytesOf("data/sfx/voices/goddess/1_come_EDITED.ogg"),
              bytesOf("data/sfx/voices/goddess/7_hide the_EDITED.ogg"));
}

TEST(StoryFiles, TheSoundSystemPlaysThemAsTheStoryDoes) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    SoundSystem& sound = SoundSystem::getInstance();
    btVector3 place(1, 0, 2), still(0, 0, 0);
    testing::internal::CaptureStdout();
    std::vector<std::string> names;
    for (const StorySound& story : storySounds) {
        const std::string name = "story " + std::to_string(names.size());
        names.push_back(name);
        switch (story.played) {
        case Played::Voice: sound.play2D(name, story.file, "goddess", 0.7f, 0.7f, false); break;
        case Played::Effect: sound.play3D(name, story.file, "", &place, &still, false, 1, 1, -1, 10000); break;
        case Played::Loop: sound.play3D(name, story.file, "crow", &place, &still, true, 0, 1, -1, 10000); break;
        case Played::Music: sound.playMusic(name, story.file, name, 0, 0.5f, false); break;
        }
    }
    for (int i = 0; i < 30; ++i) sound.update(1.0f / 60.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no library error line
    for (const std::string& name : names) {
        SoundInstance* record = sound.findSoundInstance(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_NE(record->sound, nullptr) << name;
    }
}

TEST(StoryFiles, EveryImageLoadsAndHasItsShape) {
    Image first;
    ASSERT_TRUE(loadImage("hardcoded/ENG/st1", first));
    for (const StoryImage& story : storyImages()) {
        SCOPED_TRACE(story.name);
        Image image;
        ASSERT_TRUE(loadImage(story.name, image)) << image.file;
        ASSERT_GT(image.width * image.height, 0u);
        const auto opaque = std::count_if(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) > 200; });
        EXPECT_GT(opaque, 0);
        if (story.shape == Shape::Subtitle) {
            // Every subtitle is drawn in the placement made for "st1".
            EXPECT_EQ(image.width, first.width);
            EXPECT_EQ(image.height, first.height);
            // Words, on a clear ground, none cut off at the sides.
            EXPECT_GT(opaque, 2000);
            EXPECT_EQ(image.alpha(0, 0), 0u);
            for (unsigned y = 0; y < image.height; ++y)
                for (unsigned x : {0u, 1u, 2u, image.width - 3, image.width - 2, image.width - 1})
                    ASSERT_EQ(image.alpha(x, y), 0u) << x << ", " << y;
        }
        if (story.shape == Shape::ClearAround) {
            for (unsigned x : {0u, image.width - 1})
                for (unsigned y : {0u, image.height - 1}) EXPECT_EQ(image.alpha(x, y), 0u);
        }
    }
}

TEST(StoryFiles, TheSubtitlesSayDifferentThingsInEachLanguage) {
    for (int i = 1; i <= 15; ++i) {
        Image english, spanish;
        const std::string name = "st" + std::to_string(i);
        ASSERT_TRUE(loadImage("hardcoded/ENG/" + name, english));
        ASSERT_TRUE(loadImage("hardcoded/SPA/" + name, spanish));
        EXPECT_NE(english.pixels, spanish.pixels) << name;
        if (i > 1) {
            Image previous;
            ASSERT_TRUE(loadImage("hardcoded/ENG/st" + std::to_string(i - 1), previous));
            EXPECT_NE(english.pixels, previous.pixels) << name;
        }
    }
}

TEST(StoryFiles, TheCompassRingIsARingAndTheArrowPointsAhead) {
    Image ring, arrow;
    ASSERT_TRUE(loadImage("hardcoded/brujula", ring));
    ASSERT_TRUE(loadImage("hardcoded/arrow", arrow));
    // The ring's placement scales it by its width alone: a square image, clear in its middle,
    // its band at the rim where the arrows stand just outside.
    ASSERT_EQ(ring.width, ring.height);
    const unsigned middle = ring.width / 2;
    EXPECT_EQ(ring.alpha(middle, middle), 0u);
    EXPECT_EQ(ring.alpha(middle, middle / 2), 0u);
    for (unsigned x = 0; x < ring.width; ++x) EXPECT_EQ(ring.alpha(x, 0), 0u);
    unsigned bandTop = 0;
    while (bandTop < middle && ring.alpha(middle, bandTop) < 200) ++bandTop;
    EXPECT_LT(bandTop, ring.width / 16);
    EXPECT_GT(ring.alpha(bandTop, middle), 200u);  // round: as far in on the left side
    EXPECT_EQ(ring.at(middle, bandTop) & 0xFFFFFFu, 0xFFFFFFu);  // white, for the game to tint

    // The arrow at no rotation is the one straight ahead, at the top of the ring: its tip is up,
    // in the middle column, and it widens downward.
    unsigned tip = 0;
    while (tip < arrow.height && arrow.alpha(arrow.width / 2, tip) < 128) ++tip;
    ASSERT_LT(tip, arrow.height / 4);
    auto widthOfRow = [&arrow](unsigned y) {
        unsigned n = 0;
        for (unsigned x = 0; x < arrow.width; ++x) n += arrow.alpha(x, y) >= 128;
        return n;
    };
    EXPECT_LT(widthOfRow(tip + 2), widthOfRow(arrow.height * 3 / 4));
    EXPECT_EQ(arrow.at(arrow.width / 2, arrow.height / 2) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST(StoryFiles, TheStoryToolWritesTheSameFilesEveryTime) {
    const fs::path tool = fs::path(DUSKWEND_RUN_DIR) / ".." / "make_story_sounds";
    ASSERT_TRUE(fs::exists(tool));
    TemporaryFolder folder;
    for (const char* run : {"first", "second"}) {
        const std::string command = "'" + tool.string() + "' '" + (folder.path() / run).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const StorySound& sound : storySounds) {
        if (std::string(sound.file).find("data/music/") == 0) continue;  // written by the sound tool
        const std::string first = bytesOf(folder.path() / "first" / sound.file);
        EXPECT_FALSE(first.empty()) << sound.file;
        EXPECT_EQ(first, bytesOf(folder.path() / "second" / sound.file)) << sound.file;
        EXPECT_EQ(first, bytesOf(fs::path(DUSKWEND_RUN_DIR) / sound.file)) << sound.file;
    }
}
