// The start-up chain of fallbacks, against drivers this machine does not have.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/sound/SoundSystem.h"
#include "platform/sound/DriverReport.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"
#include "support/WaveCapture.h"

namespace snd = platform::sound;

namespace {

// True when the file loaded and the channel still accepts a call. The sound is tested first, so
// the channel of a failed load is never asked. It checks the library's answers, not what is heard.
bool playsASound(SoundSystem& sound) {
    writeToneWav("tone.wav", 0.5f);
    SoundInstance* record = sound.play2D("check", "tone.wav", "", 1.0f, 1.0f, false);
    return record->sound && record->channel.setVolume(0.5f) == snd::Ok;
}

}  // namespace

TEST(SoundSystemInit, WithoutAnyDriverItRunsSilentlyAndEverythingWorks) {
    TemporaryFolder folder;
    setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL Soft's null backend is no sound device
    ::testing::internal::CaptureStdout();
    SoundSystem& sound = SoundSystem::getInstance();
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "");
    // Zero drivers is an accepted state here: the result is still 0, both groups exist and a sound
    // can be played.
    EXPECT_EQ(sound.numDrivers, 0);
    EXPECT_EQ(sound.lastResult, 0);
    EXPECT_NE(sound.musicGroup, nullptr);
    EXPECT_NE(sound.sfxGroup, nullptr);
    EXPECT_TRUE(playsASound(sound));
}

TEST(SoundSystemInit, SpeakerModeTheDriverCannotOpenFallsBackToStereo) {
    TemporaryFolder folder;
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Replaces the machine's driver list with one card that claims 5.1 output. This has to happen
    // before getInstance, because start-up chooses its settings from the list.
    snd::setReportedDrivers(std::vector<snd::DriverDescription>{
        {"Surround card", snd::CapsNone, snd::SpeakerMode5Point1, 2}});
    ::testing::internal::CaptureStdout();
    SoundSystem& sound = SoundSystem::getInstance();
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "");  // the first, failed initialisation is not reported
    EXPECT_EQ(sound.numDrivers, 1);
    // The member keeps the mode the driver reported, even though the system ends up running in
    // stereo.
    EXPECT_EQ(sound.speakerMode, snd::SpeakerMode5Point1);
    // The successful second attempt has replaced the error of the first.
    EXPECT_EQ(sound.lastResult, 0);
    EXPECT_TRUE(playsASound(sound));
}

TEST(SoundSystemInit, EmulatedDriverStillStarts) {
    TemporaryFolder folder;
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The only unusual thing about this driver is its emulation flag; its speaker mode is plain
    // stereo.
    snd::setReportedDrivers(std::vector<snd::DriverDescription>{
        {"Emulated output", snd::CapsHardwareEmulated, snd::SpeakerModeStereo, 2}});
    ::testing::internal::CaptureStdout();
    SoundSystem& sound = SoundSystem::getInstance();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sound.lastResult, 0);
    EXPECT_TRUE(playsASound(sound));
}

// The rate the device really mixes at, read from the mixed file, for a driver name.
class SoundSystemDriverRate : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(SoundSystemDriverRate, SigmaTelDriversMixAt48000Hz) {
    TemporaryFolder folder;
    // Made before the sound system starts, so that the device it opens is the one being captured.
    WaveCapture capture(folder.path());
    snd::setReportedDrivers(std::vector<snd::DriverDescription>{
        {GetParam().first, snd::CapsNone, snd::SpeakerModeStereo, 2}});
    ::testing::internal::CaptureStdout();
    SoundSystem& sound = SoundSystem::getInstance();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(playsASound(sound));
    // Shut down before the file is read, so that the mix is finished by then.
    sound.release();
    ASSERT_TRUE(capture.read());
    EXPECT_EQ(capture.sampleRate, GetParam().second);
}

// The second pair is the control: a driver with another name has to stay at 44100 Hz, which shows
// that 48000 is not simply used for all.
INSTANTIATE_TEST_SUITE_P(Drivers, SoundSystemDriverRate,
                         ::testing::Values(std::make_pair("SigmaTel High Definition Audio CODEC", 48000),
                                           std::make_pair("Generic USB Audio", 44100)));
