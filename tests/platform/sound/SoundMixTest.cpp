// What the sound library mixes: levels, 3D roll-off and sides, groups, paused starts and
// streams, taken from the silent output's mix.
#include <gtest/gtest.h>

#include "platform/sound/SoundFileWriter.h"
#include "platform/sound/System.h"
#include "support/SteppedMixClock.h"
#include "support/TapCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"

namespace snd = platform::sound;

namespace {

// A system mixing into the capture, with the game's 3D conventions.
struct MixedSystem {
    // Capture and clock are built before the system and, since the destructor body releases it
    // first, are still there for everything it mixes.
    TemporaryFolder folder;
    TapCapture capture;
    SteppedMixClock clock;
    snd::System* system = nullptr;

    MixedSystem() {
        snd::systemCreate(&system);
        system->setOutput(snd::OutputNoSound);
        EXPECT_EQ(system->init(32, snd::Init3DRightHanded), snd::Ok);
        system->set3DSettings(1.0f, 1.0f, 2.0f);
    }
    ~MixedSystem() {
        if (system) system->release();
    }
    // Plays for about `seconds` of mix, a fixed step of 1/60 s per update; returns where it
    // began.
    double run(double seconds) {
        double from = capture.now();
        // Time is read from the capture, so the returned value can serve directly as the start of
        // a window in it. The clock has to advance before each update, or nothing is mixed and the
        // loop makes no progress.
        while (capture.now() < from + seconds) {
            clock.advance(1.0 / 60.0);
            system->update();
        }
        return from;
    }
    snd::Sound* tone(const char* name, snd::Mode mode = snd::ModeDefault) {
        writeToneWav(name, 2.0f);
        snd::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(name, mode, &sound), snd::Ok);
        return sound;
    }
    snd::Channel play(snd::Sound* sound, bool paused = false) {
        snd::Channel channel;
        EXPECT_EQ(system->playSound(snd::ChannelFree, sound, paused, &channel), snd::Ok);
        return channel;
    }
};

}  // namespace

TEST(SoundMix, PausedStartIsSilentUntilUnpaused) {
    MixedSystem s;
    snd::Channel channel = s.play(s.tone("tone.wav"), true);
    double paused = s.run(0.3);
    EXPECT_EQ(channel.setPaused(false), snd::Ok);
    double playing = s.run(0.3);
    EXPECT_LT(s.capture.heard(paused, playing), 0.0005f);
    EXPECT_GT(s.capture.heard(playing + 0.02, s.capture.now()), 0.1f);
}

TEST(SoundMix, ThreeDLevelFallsInverselyBetweenMinimumAndMaximumDistance) {
    MixedSystem s;
    snd::Channel channel = s.play(s.tone("tone.wav", snd::Mode3D | snd::ModeLoopNormal));
    ASSERT_EQ(channel.set3DMinMaxDistance(1.0f, 5.0f), snd::Ok);
    // Straight ahead of the default listener at 1, 3 and 20 units.
    float levels[3];
    // With minimum 1 and maximum 5, distance 1 gives full gain, 3 gives 1 / (1 + 2 x 2) = 1/5, and
    // 20 is held at 5, giving 1 / (1 + 2 x 4) = 1/9. All lie straight ahead, so only the distance
    // differs between measurements.
    const float distances[] = {1.0f, 3.0f, 20.0f};
    for (int i = 0; i < 3; ++i) {
        snd::Vector where{0.0f, 0.0f, -distances[i]};
        ASSERT_EQ(channel.set3DAttributes(&where, nullptr), snd::Ok);
        double from = s.run(0.25);
        // The first 0.05 s after each move are skipped, so that the level is taken once the new
        // position has settled.
        levels[i] = s.capture.heard(from + 0.05, s.capture.now());
    }
    ASSERT_GT(levels[0], 0.05f);
    // Roll-off scale 2: gain = min / (min + 2 (d - min)), d held at the maximum distance.
    EXPECT_NEAR(levels[1] / levels[0], 1.0f / 5.0f, 0.02f);
    EXPECT_NEAR(levels[2] / levels[0], 1.0f / 9.0f, 0.02f);
}

TEST(SoundMix, ListenerIsRightHanded) {
    MixedSystem s;
    snd::Channel channel = s.play(s.tone("tone.wav", snd::Mode3D | snd::ModeLoopNormal));
    snd::Vector east{3.0f, 0.0f, 0.0f};
    ASSERT_EQ(channel.set3DAttributes(&east, nullptr), snd::Ok);
    snd::Vector origin, still, up{0.0f, 1.0f, 0.0f};
    snd::Vector north{0.0f, 0.0f, -1.0f}, south{0.0f, 0.0f, 1.0f};
    ASSERT_EQ(s.system->set3DListenerAttributes(0, &origin, &still, &north, &up), snd::Ok);
    // Each window opens 0.05 s after the listener is set and closes before the next change, so
    // neither holds sound from the other facing.
    double facingNorth = s.run(0.25) + 0.05;
    double turned = s.capture.now();
    ASSERT_EQ(s.system->set3DListenerAttributes(0, &origin, &still, &south, &up), snd::Ok);
    double facingSouth = s.run(0.25) + 0.05;
    double end = s.capture.now();
    // Facing -z with y up, +x is on the right; turned round, it is on the left.
    EXPECT_GT(s.capture.level(1, facingNorth, turned), 2.0f * s.capture.level(0, facingNorth, turned));
    EXPECT_GT(s.capture.level(0, facingSouth, end), 2.0f * s.capture.level(1, facingSouth, end));
}

TEST(SoundMix, GroupVolumeScalesItsChannelsUntilReleased) {
    MixedSystem s;
    snd::ChannelGroup* group = nullptr;
    ASSERT_EQ(s.system->createChannelGroup("music", &group), snd::Ok);
    snd::Channel channel = s.play(s.tone("tone.wav", snd::ModeLoopNormal));
    double alone = s.run(0.2) + 0.05;
    double grouping = s.capture.now();
    ASSERT_EQ(channel.setChannelGroup(group), snd::Ok);
    // The volume is set after the channel has joined, so it has to reach a member that is already
    // playing.
    ASSERT_EQ(group->setVolume(0.25f), snd::Ok);
    double grouped = s.run(0.2) + 0.05;
    double releasing = s.capture.now();
    ASSERT_EQ(group->release(), snd::Ok);  // the channel falls back to the master group
    // The channel plays on through the release, and its level must return to full: the group's
    // quarter may not stay behind on it.
    double released = s.run(0.2) + 0.05;
    float full = s.capture.heard(alone, grouping);
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(s.capture.heard(grouped, releasing) / full, 0.25f, 0.02f);
    EXPECT_NEAR(s.capture.heard(released, s.capture.now()) / full, 1.0f, 0.02f);
}

TEST(SoundMix, StreamPlaysPastItsLengthWhenLoopingAndStopsWhenNot) {
    MixedSystem s;
    // A pass lasts 0.4 s, so the third runs from 0.8 to 1.2 s. The 1.1 s run ends inside it, and
    // the window from 0.85 to 1.05 s keeps clear of its edges.
    ASSERT_TRUE(snd::writeSoundFile("loop.ogg", snd::SoundFileFormat::OggVorbis, 44100, 2,
                                    toneSamples(0.4f, testTone, 0.5f, 2)));
    ASSERT_TRUE(snd::writeSoundFile("once.mp3", snd::SoundFileFormat::Mp3, 44100, 1,
                                    toneSamples(0.4f, testTone / 2)));
    snd::Sound* looping = nullptr;
    snd::Sound* once = nullptr;
    ASSERT_EQ(s.system->createStream("loop.ogg", snd::ModeLoopNormal, &looping), snd::Ok);
    ASSERT_EQ(s.system->createStream("once.mp3", snd::ModeDefault, &once), snd::Ok);
    snd::Channel loopChannel = s.play(looping);
    double started = s.run(1.1);
    // The loop is stopped before the other stream starts, or it would sound in the window that has
    // to be silent.
    EXPECT_EQ(loopChannel.stop(), snd::Ok);
    snd::Channel onceChannel = s.play(once);
    double onceStarted = s.run(0.8);
    EXPECT_EQ(onceChannel.stop(), snd::ErrInvalidHandle);  // it ended by itself
    EXPECT_GT(s.capture.heard(started + 0.85, started + 1.05), 0.1f);  // third time round
    EXPECT_GT(s.capture.heard(onceStarted + 0.1, onceStarted + 0.3), 0.05f);
    // The samples end at 0.4 s; the window opens 0.15 s later because MP3 stores whole frames and
    // may run on past the last sample.
    EXPECT_LT(s.capture.heard(onceStarted + 0.55, s.capture.now()), 0.0005f);
}
