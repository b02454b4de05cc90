// The footsteps as they are heard while the player walks from the grass onto the stone: the
// grounds' files are tones of their own here, and the silent output's mix shows which one
// sounds. The mix runs on the test's clock: each pass that listens mixes a tenth of a second,
// as much as the game's own clock moves in a pass, however long the pass takes on this machine.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/sound/SoundInstance.h"
#include "gameplay/player/PlayerGame.h"
#include "platform/sound/SoundFileWriter.h"
#include "support/SteppedMixClock.h"
#include "support/TapCapture.h"
#include "support/ToneFile.h"

namespace {

constexpr float grassTone = 2205.0f;
constexpr float stoneTone = 735.0f;

class PlayerFootstepSound : public PlayerGame {
protected:
    void prepare() override {
        namespace fs = std::filesystem;
        fs::remove("data/sfx/grass_walk.wav");
        fs::remove("data/sfx/stone_walk.ogg");
        writeToneWav("data/sfx/grass_walk.wav", 2.0f, grassTone);
        ASSERT_TRUE(platform::sound::writeSoundFile("data/sfx/stone_walk.ogg", platform::sound::SoundFileFormat::OggVorbis,
                                                    44100, 1, toneSamples(2.0f, stoneTone)));
    }
    // A pass that mixes a tenth of a second.
    void listen() {
        mixClock.advance(0.1);
        pass();
    }
    // The strength of one frequency in the mix between two times (both channels).
    float strength(float frequency, double from, double to) const {
        const size_t first = size_t(from * capture.sampleRate), last = std::min(capture.left.size(), size_t(to * capture.sampleRate));
        double re = 0, im = 0;
        for (size_t i = first; i < last; ++i) {
            const double phase = 2 * 3.14159265358979 * frequency * double(i) / capture.sampleRate;
            const double s = 0.5 * (capture.left[i] + capture.right[i]);
            re += s * std::cos(phase);
            im += s * std::sin(phase);
        }
        return last > first ? float(2 * std::sqrt(re * re + im * im) / double(last - first)) : 0.0f;
    }

    TapCapture capture;
    SteppedMixClock mixClock;
};

TEST_F(PlayerFootstepSound, StepsOnGrassAndOnStoneSoundTheirOwnFiles) {
    xdo("keydown w");
    ASSERT_TRUE(waitForState("walk"));
    for (int i = 0; i < 4; ++i) listen();
    const double onGrass = capture.now();
    for (int i = 0; i < 5; ++i) listen();
    const double grassEnd = capture.now();
    ASSERT_GT(position().z(), 0.3f) << "still on the grass";
    EXPECT_EQ(automaton()->currentEmitter->surface, "grass");

    ASSERT_TRUE(passUntil([&] { return position().z() < -1.0f; }, 60));
    EXPECT_EQ(automaton()->currentEmitter->surface, "stone");
    EXPECT_EQ(automaton()->currentEmitter->file, "data/sfx/stone_walk.ogg");
    // The grass fades out within a third of a second of the change.
    for (int i = 0; i < 4; ++i) listen();
    const double onStone = capture.now();
    for (int i = 0; i < 5; ++i) listen();
    const double stoneEnd = capture.now();
    xdo("keyup w");

    const float grassOnGrass = strength(grassTone, onGrass, grassEnd), stoneOnGrass = strength(stoneTone, onGrass, grassEnd);
    const float grassOnStone = strength(grassTone, onStone, stoneEnd), stoneOnStone = strength(stoneTone, onStone, stoneEnd);
    EXPECT_GT(grassOnGrass, 0.01f) << "the grass is heard on the grass";
    EXPECT_GT(stoneOnStone, 0.01f) << "the stone is heard on the stone";
    EXPECT_LT(stoneOnGrass, grassOnGrass * 0.1f);
    EXPECT_LT(grassOnStone, stoneOnStone * 0.1f);
}

}  // namespace
