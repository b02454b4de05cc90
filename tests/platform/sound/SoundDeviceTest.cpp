// The sound library on a real OpenAL device: OpenAL Soft's wave-file writer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sound/System.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"
#include "support/WaveCapture.h"

namespace snd = platform::sound;
using Clock = std::chrono::steady_clock;

namespace {

// Updates at the game's rate for about this long.
void updateFor(snd::System* system, double seconds) {
    Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

// Where the sound begins, to a hundredth of a second; -1 when it is never heard. The device
// starts writing when it opens, and a busy machine may take a while to get to the play.
double onsetOf(const MixedSound& played) {
    for (double at = 0.0; at < played.seconds(); at += 0.01) {
        if (played.heard(at, at + 0.01) > 0.05f) return at;
    }
    return -1.0;
}

// A looping music stream on the wave-file device: updated at the game's rate for 0.5 s, then
// not at all for 2 s (a level load), then for 0.7 s again, then stopped. Returns what the
// device played.
MixedSound streamThroughAStall(const std::filesystem::path& folder, snd::InitFlags flags) {
    WaveCapture capture(folder);
    writeToneWav("music.wav", 4.0f);
    snd::System* system = nullptr;
    snd::systemCreate(&system);
    EXPECT_EQ(system->init(32, snd::Init3DRightHanded | flags), snd::Ok);
    snd::Sound* music = nullptr;
    EXPECT_EQ(system->createStream("music.wav", snd::ModeLoopNormal, &music), snd::Ok);
    snd::Channel channel;
    EXPECT_EQ(system->playSound(snd::ChannelFree, music, false, &channel), snd::Ok);
    updateFor(system, 0.5);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    updateFor(system, 0.7);
    EXPECT_EQ(channel.stop(), snd::Ok);
    system->release();
    EXPECT_TRUE(capture.read());
    return capture;
}

}  // namespace

TEST(SoundDevice, PlaysIntoTheDeviceOnTheListenersRightUntilStopped) {
    TemporaryFolder folder;
    WaveCapture capture(folder.path());
    writeToneWav("tone.wav", 2.0f);
    snd::System* system = nullptr;
    snd::systemCreate(&system);
    int drivers = 0;
    ASSERT_EQ(system->getNumDrivers(&drivers), snd::Ok);
    EXPECT_EQ(drivers, 1);  // the wave-file writer
    ASSERT_EQ(system->init(32, snd::Init3DRightHanded), snd::Ok);
    snd::Sound* tone = nullptr;
    ASSERT_EQ(system->createSound("tone.wav", snd::Mode3D | snd::ModeLoopNormal, &tone), snd::Ok);
    snd::Channel channel;
    ASSERT_EQ(system->playSound(snd::ChannelFree, tone, false, &channel), snd::Ok);
    snd::Vector east{3.0f, 0.0f, 0.0f};
    ASSERT_EQ(channel.set3DAttributes(&east, nullptr), snd::Ok);
    for (int i = 0; i < 30; ++i) {
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_EQ(channel.stop(), snd::Ok);
    for (int i = 0; i < 25; ++i) {
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    system->release();
    ASSERT_TRUE(capture.read());

    // Heard, on the right more than the left (default listener: facing -z, y up), and silent
    // at the end, after the stop.
    double end = capture.seconds();
    ASSERT_GT(end, 0.5);
    EXPECT_GT(capture.level(1, 0.0, end), 0.05f);
    EXPECT_GT(capture.level(1, 0.0, end), 2.0f * capture.level(0, 0.0, end));
    EXPECT_LT(capture.heard(end - 0.1, end), 0.0005f);
}

TEST(SoundDevice, AStreamPlaysOnWithoutAGapWhileTheUpdatesStall) {
    TemporaryFolder folder;
    MixedSound played = streamThroughAStall(folder.path(), snd::InitNormal);
    double start = onsetOf(played);
    ASSERT_GE(start, 0.0);
    ASSERT_GT(played.seconds(), start + 3.1);
    // Every twentieth of a second from the start to past the stall carries the music.
    for (double from = start + 0.02; from < start + 3.0; from += 0.05) {
        SCOPED_TRACE(from - start);
        EXPECT_GT(played.heard(from, from + 0.05), 0.05f);
    }
}

TEST(SoundDevice, AStreamFedOnlyByUpdateRunsDryInAStallAndStartsAgainAfterIt) {
    TemporaryFolder folder;
    MixedSound played = streamThroughAStall(folder.path(), snd::InitStreamFromUpdate);
    double start = onsetOf(played);
    ASSERT_GE(start, 0.0);
    ASSERT_GT(played.seconds(), start + 3.1);
    EXPECT_GT(played.heard(start + 0.02, start + 0.5), 0.05f);
    // The queue of about three quarters of a second played out during the stall ...
    EXPECT_LT(played.heard(start + 1.4, start + 2.4), 0.0005f);
    // ... and the first updates after it refill the stream and start it again.
    EXPECT_GT(played.heard(start + 2.8, start + 3.1), 0.05f);
}
