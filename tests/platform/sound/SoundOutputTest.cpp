// What the sound library really mixes, read back from OpenAL Soft's wave-file writer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/sound/SoundFileWriter.h"
#include "platform/sound/System.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"
#include "support/WaveCapture.h"

namespace snd = platform::sound;

namespace {

// Plays generated tones through the sound library in real time and judges the mix by its measured
// loudness, not by the library's own answers alone. Each test builds a CapturedSystem, starts a
// sound, notes the capture clock at each change and lets time pass with run(). Levels are measured
// only after finish() has released the system and read the capture back. The noted times then
// select the stretches to compare, trimmed at both ends so that a change falls outside them.
void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A system mixing into the capture, with the game's 3D conventions.
struct CapturedSystem {
    TemporaryFolder folder;
    // Built from the folder's path, so the folder must stay declared before it: members are
    // constructed in declaration order and destroyed in reverse.
    WaveCapture capture{folder.path()};
    snd::System* system = nullptr;

    CapturedSystem() {
        snd::systemCreate(&system);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function without a
        // value, which a constructor does not allow.
        EXPECT_EQ(system->init(32, snd::Init3DRightHanded), snd::Ok);
        capture.startClock();
        // The third value is the roll-off scale of 2 that the distance test's expected ratios are
        // worked out from.
        system->set3DSettings(1.0f, 1.0f, 2.0f);
    }
    // Plays for `seconds`, updating at the game's rate.
    void run(double seconds) {
        // The end is checked only between sleeps, so a run overshoots by up to a step or more.
        // Tests therefore read now() at each change instead of adding up durations.
        double end = capture.now() + seconds;
        while (capture.now() < end) {
            system->update();
            sleepSeconds(1.0 / 60.0);
        }
    }
    void finish() {
        system->release();
        system = nullptr;
        // A failed read leaves only this function; the calling test still goes on to its level
        // checks.
        ASSERT_TRUE(capture.read());
    }
    snd::Sound* tone(const char* name, float seconds, snd::Mode mode = snd::ModeDefault) {
        writeToneWav(name, seconds);
        snd::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(name, mode, &sound), snd::Ok);
        return sound;
    }
};

}  // namespace

TEST(SoundOutput, PausedStartIsSilentUntilUnpaused) {
    CapturedSystem s;
    snd::Sound* tone = s.tone("tone.wav", 2.0f);
    snd::Channel channel;
    ASSERT_EQ(s.system->playSound(snd::ChannelFree, tone, true, &channel), snd::Ok);
    double start = s.capture.now();
    s.run(0.4);
    double unpaused = s.capture.now();
    EXPECT_EQ(channel.setPaused(false), snd::Ok);
    s.run(0.4);
    s.finish();

    EXPECT_LT(s.capture.level(0, start + 0.05, unpaused - 0.05), 0.001f);
    EXPECT_GT(s.capture.level(0, unpaused + 0.1, unpaused + 0.35), 0.05f);
}

// Both speakers together: the level a listener hears.
static float heard(const WaveCapture& capture, double from, double to) {
    float l = capture.level(0, from, to), r = capture.level(1, from, to);
    // The root of the mean power: 0.2 on both sides gives 0.2, and 0.2 on one side alone gives
    // about 0.14.
    return std::sqrt(0.5f * (l * l + r * r));
}

TEST(SoundOutput, ThreeDLevelFallsInverselyBetweenMinimumAndMaximumDistance) {
    CapturedSystem s;
    snd::Sound* tone = s.tone("tone.wav", 2.0f, snd::Mode3D | snd::ModeLoopNormal);
    snd::Channel channel;
    ASSERT_EQ(s.system->playSound(snd::ChannelFree, tone, false, &channel), snd::Ok);
    ASSERT_EQ(channel.set3DMinMaxDistance(1.0f, 5.0f), snd::Ok);
    // Straight ahead of the default listener at 1, 3 and 20 units.
    const float distances[] = {1.0f, 3.0f, 20.0f};
    double starts[3];
    for (int i = 0; i < 3; ++i) {
        snd::Vector where{0.0f, 0.0f, -distances[i]};
        ASSERT_EQ(channel.set3DAttributes(&where, nullptr), snd::Ok);
        starts[i] = s.capture.now();
        s.run(0.3);
    }
    s.finish();
    float near = heard(s.capture, starts[0] + 0.08, starts[0] + 0.27);
    float mid = heard(s.capture, starts[1] + 0.08, starts[1] + 0.27);
    float far = heard(s.capture, starts[2] + 0.08, starts[2] + 0.27);
    // Fatal, since this level is the divisor of both ratios below.
    ASSERT_GT(near, 0.05f);
    // Roll-off scale 2: gain = min / (min + 2 (d - min)), d held at the maximum distance.
    EXPECT_NEAR(mid / near, 1.0f / 5.0f, 0.03f);
    // Held at 5, the distance gives 1 / (1 + 2 * 4) = 1/9; unheld, 20 would give 1/39, outside the
    // tolerance. At 3 units it is 1 / (1 + 2 * 2) = 1/5.
    EXPECT_NEAR(far / near, 1.0f / 9.0f, 0.03f);
}

TEST(SoundOutput, ListenerIsRightHanded) {
    CapturedSystem s;
    snd::Sound* tone = s.tone("tone.wav", 2.0f, snd::Mode3D | snd::ModeLoopNormal);
    snd::Channel channel;
    ASSERT_EQ(s.system->playSound(snd::ChannelFree, tone, false, &channel), snd::Ok);
    snd::Vector east{3.0f, 0.0f, 0.0f};
    ASSERT_EQ(channel.set3DAttributes(&east, nullptr), snd::Ok);
    snd::Vector origin, still, up{0.0f, 1.0f, 0.0f};
    snd::Vector north{0.0f, 0.0f, -1.0f}, south{0.0f, 0.0f, 1.0f};
    ASSERT_EQ(s.system->set3DListenerAttributes(0, &origin, &still, &north, &up), snd::Ok);
    double facingNorth = s.capture.now();
    s.run(0.3);
    // Only the listener turns while the source stays put, so a change of side can come from the
    // facing alone.
    ASSERT_EQ(s.system->set3DListenerAttributes(0, &origin, &still, &south, &up), snd::Ok);
    double facingSouth = s.capture.now();
    s.run(0.3);
    s.finish();
    // Facing -z with y up, +x is on the right; turned round, it is on the left.
    float northLeft = s.capture.level(0, facingNorth + 0.08, facingNorth + 0.27);
    float northRight = s.capture.level(1, facingNorth + 0.08, facingNorth + 0.27);
    float southLeft = s.capture.level(0, facingSouth + 0.08, facingSouth + 0.27);
    float southRight = s.capture.level(1, facingSouth + 0.08, facingSouth + 0.27);
    EXPECT_GT(northRight, 2.0f * northLeft);
    EXPECT_GT(southLeft, 2.0f * southRight);
}

TEST(SoundOutput, GroupVolumeScalesItsChannelsUntilReleased) {
    CapturedSystem s;
    snd::Sound* tone = s.tone("tone.wav", 2.0f, snd::ModeLoopNormal);
    snd::ChannelGroup* group = nullptr;
    ASSERT_EQ(s.system->createChannelGroup("music", &group), snd::Ok);
    snd::Channel channel;
    ASSERT_EQ(s.system->playSound(snd::ChannelFree, tone, false, &channel), snd::Ok);
    double alone = s.capture.now();
    s.run(0.3);
    // The channel is already playing when it joins and the volume is set afterwards, so the group
    // must reach a sounding channel.
    ASSERT_EQ(channel.setChannelGroup(group), snd::Ok);
    ASSERT_EQ(group->setVolume(0.25f), snd::Ok);
    double grouped = s.capture.now();
    s.run(0.3);
    ASSERT_EQ(group->release(), snd::Ok);  // the channel falls back to the master group
    double released = s.capture.now();
    s.run(0.3);
    s.finish();
    float full = heard(s.capture, alone + 0.08, alone + 0.27);
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(heard(s.capture, grouped + 0.08, grouped + 0.27) / full, 0.25f, 0.03f);
    EXPECT_NEAR(heard(s.capture, released + 0.08, released + 0.27) / full, 1.0f, 0.05f);
}

TEST(SoundOutput, StreamPlaysPastItsLengthWhenLoopingAndStopsWhenNot) {
    CapturedSystem s;
    ASSERT_TRUE(snd::writeSoundFile("loop.ogg", snd::SoundFileFormat::OggVorbis, 44100, 2,
                                    toneSamples(0.4f, 440.0f, 0.5f, 2)));
    ASSERT_TRUE(snd::writeSoundFile("once.mp3", snd::SoundFileFormat::Mp3, 44100, 1,
                                    toneSamples(0.4f, 660.0f)));
    snd::Sound* looping = nullptr;
    snd::Sound* once = nullptr;
    ASSERT_EQ(s.system->createStream("loop.ogg", snd::ModeLoopNormal, &looping), snd::Ok);
    ASSERT_EQ(s.system->createStream("once.mp3", snd::ModeDefault, &once), snd::Ok);
    snd::Channel loopChannel, onceChannel;
    ASSERT_EQ(s.system->playSound(snd::ChannelFree, looping, false, &loopChannel), snd::Ok);
    double started = s.capture.now();
    s.run(1.2);
    // Ok shows that the handle is still live after three lengths of 0.4 s. Stopping here also
    // keeps the loop out of the silence measured below.
    EXPECT_EQ(loopChannel.stop(), snd::Ok);
    ASSERT_EQ(s.system->playSound(snd::ChannelFree, once, false, &onceChannel), snd::Ok);
    double onceStarted = s.capture.now();
    s.run(0.8);
    EXPECT_EQ(onceChannel.stop(), snd::ErrInvalidHandle);  // it ended by itself
    s.finish();
    EXPECT_GT(heard(s.capture, started + 0.9, started + 1.15), 0.1f);  // third time round
    EXPECT_GT(heard(s.capture, onceStarted + 0.1, onceStarted + 0.3), 0.05f);
    // A stream that wrongly restarted would be in its second pass here, between 0.4 and 0.8 s.
    EXPECT_LT(heard(s.capture, onceStarted + 0.6, onceStarted + 0.78), 0.001f);
}
