// The sound library on a real OpenAL device: OpenAL Soft's wave-file writer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sound/System.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"
#include "support/WaveCapture.h"

namespace snd = platform::sound;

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
