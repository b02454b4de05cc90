// The sound library's own behaviour: files, channels that end, are stopped or taken over, loop
// counts, parameter checks. Runs on the silent output, which mixes on update the time its clock
// was advanced by: here one fixed step per update.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound/DriverReport.h"
#include "platform/sound/SoundFileWriter.h"
#include "platform/sound/System.h"
#include "support/SteppedMixClock.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"

namespace snd = platform::sound;

namespace {

constexpr double step = 1.0 / 60.0;

// Holds one initialised system on the silent output with the folder and clock it depends on. Files
// are written and opened by bare name, so the folder has to exist before a helper runs. Nothing is
// mixed until update() is called, so a test can still set up a channel after playing it. The
// destructor body releases the system before the members are destroyed, so clock and folder
// outlive it.
struct SilentSystem {
    TemporaryFolder folder;
    SteppedMixClock clock;
    snd::System* system = nullptr;

    // The output is chosen before init because setOutput is refused afterwards. A small channel
    // count lets a test run out: with 2, the third play has to take a channel over.
    explicit SilentSystem(int channels = 32) {
        snd::systemCreate(&system);
        system->setOutput(snd::OutputNoSound);
        EXPECT_EQ(system->init(channels, snd::Init3DRightHanded), snd::Ok);
    }
    ~SilentSystem() {
        if (system) system->release();
    }
    // A failed creation is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller goes on with whatever pointer createSound left.
    snd::Sound* sample(const std::string& file, float seconds, snd::Mode mode = snd::ModeDefault) {
        writeToneWav(file, seconds);
        snd::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(file.c_str(), mode, &sound), snd::Ok);
        return sound;
    }
    snd::Sound* stream(const std::string& file, float seconds) {
        writeToneWav(file, seconds);
        snd::Sound* sound = nullptr;
        EXPECT_EQ(system->createStream(file.c_str(), snd::ModeDefault, &sound), snd::Ok);
        return sound;
    }
    snd::Channel play(snd::Sound* sound, bool paused = false) {
        snd::Channel channel;
        EXPECT_EQ(system->playSound(snd::ChannelFree, sound, paused, &channel), snd::Ok);
        return channel;
    }
    // One fixed step of mix.
    void update() {
        // The clock goes first: update() mixes the time it has gained, so in the other order this
        // step would wait for the next update.
        clock.advance(step);
        system->update();
    }
    // Updates a step at a time until the channels go invalid or `limit` seconds are mixed; for
    // each, the seconds mixed by the update that found it ended, or -1.
    std::vector<double> secondsUntilInvalid(std::vector<snd::Channel> channels, double limit) {
        // A real end comes at least one step after the start, so a negative value can stand for a
        // channel that has not ended.
        std::vector<double> ends(channels.size(), -1.0);
        const double start = clock.now();
        while (clock.now() - start < limit) {
            update();
            bool allEnded = true;
            for (size_t i = 0; i < channels.size(); ++i) {
                // Unpausing is the probe: a playing channel is not changed by it, and an ended one
                // reports the invalid handle. A channel handed in paused would be started. The
                // test on ends[i] keeps the first time found.
                if (ends[i] < 0.0 && channels[i].setPaused(false) == snd::ErrInvalidHandle) ends[i] = clock.now() - start;
                allEnded = allEnded && ends[i] >= 0.0;
            }
            if (allEnded) break;
        }
        return ends;
    }
    double secondsUntilInvalid(snd::Channel channel, double limit) {
        // Naming the vector type selects the other overload; a bare {channel} would match this one
        // again and recurse without end.
        return secondsUntilInvalid(std::vector<snd::Channel>{channel}, limit)[0];
    }
};

}  // namespace

TEST(SoundLibrary, ReadsWavOggAndMp3AsSamplesAndStreams) {
    SilentSystem s;
    writeToneWav("tone.wav", 0.5f);
    ASSERT_TRUE(snd::writeSoundFile("tone.ogg", snd::SoundFileFormat::OggVorbis, 44100, 2,
                                    toneSamples(0.5f, 440.0f, 0.5f, 2)));
    ASSERT_TRUE(snd::writeSoundFile("tone.mp3", snd::SoundFileFormat::Mp3, 44100, 1,
                                    toneSamples(0.5f, 440.0f)));
    for (const char* file : {"tone.wav", "tone.ogg", "tone.mp3"}) {
        SCOPED_TRACE(file);
        snd::Sound* sample = nullptr;
        snd::Sound* stream = nullptr;
        EXPECT_EQ(s.system->createSound(file, snd::ModeDefault, &sample), snd::Ok);
        EXPECT_EQ(s.system->createStream(file, snd::ModeDefault, &stream), snd::Ok);
        ASSERT_NE(sample, nullptr);
        ASSERT_NE(stream, nullptr);
        snd::Channel a = s.play(sample);
        snd::Channel b = s.play(stream);
        // A handle that takes a volume is live. No update has run, so the half-second sounds
        // cannot have ended, and six plays fit in 32 channels without a takeover.
        EXPECT_EQ(a.setVolume(0.5f), snd::Ok);
        EXPECT_EQ(b.setVolume(0.5f), snd::Ok);
    }
}

TEST(SoundLibrary, BadFilesAreRefusedWithANullSound) {
    SilentSystem s;
    writeToneWav("good.wav", 0.2f);
    std::ifstream good("good.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), {});
    // A plain PCM wave header takes 44 bytes: 30 stop inside its format chunk, 44 keep it whole
    // with no sample behind it.
    s.folder.write("header_cut.wav", bytes.substr(0, 30));
    s.folder.write("no_data.wav", bytes.substr(0, 44));
    s.folder.write("text.ogg", "this is not a sound file at all, only some text\n");
    s.folder.write("empty.mp3", "");
    ASSERT_TRUE(snd::writeSoundFile("good.ogg", snd::SoundFileFormat::OggVorbis, 44100, 1,
                                    toneSamples(0.5f, 440.0f)));
    std::ifstream ogg("good.ogg", std::ios::binary);
    std::string oggBytes((std::istreambuf_iterator<char>(ogg)), {});
    s.folder.write("cut.ogg", oggBytes.substr(0, oggBytes.size() / 3));

    struct Case {
        const char* file;
        snd::Result expected;
    } cases[] = {
        {"missing.wav", snd::ErrFileNotFound},
        {".", snd::ErrFileNotFound},
        {"header_cut.wav", snd::ErrFileBad},
        {"no_data.wav", snd::ErrFileBad},
        {"text.ogg", snd::ErrFormat},
        {"empty.mp3", snd::ErrFileBad},
        {"cut.ogg", snd::ErrFileBad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A non-null marker, never to be dereferenced: the null check below then proves that the
        // failed call cleared the pointer, which a null start could not show.
        snd::Sound* sound = reinterpret_cast<snd::Sound*>(&s);
        EXPECT_EQ(s.system->createSound(c.file, snd::ModeDefault, &sound), c.expected);
        EXPECT_EQ(sound, nullptr);
        sound = reinterpret_cast<snd::Sound*>(&s);
        EXPECT_EQ(s.system->createStream(c.file, snd::ModeDefault, &sound), c.expected);
        EXPECT_EQ(sound, nullptr);
        snd::Channel channel;
        EXPECT_EQ(s.system->playSound(snd::ChannelFree, sound, false, &channel), snd::ErrInvalidParam);
        EXPECT_EQ(channel.stop(), snd::ErrInvalidHandle);
    }
}

TEST(SoundLibrary, ChannelGoesInvalidWhenItsSoundEnds) {
    SilentSystem s;
    snd::Sound* shortSample = s.sample("short.wav", 0.15f);
    snd::Sound* shortStream = s.stream("short_stream.wav", 0.15f);
    snd::Channel sample = s.play(shortSample);
    snd::Channel stream = s.play(shortStream);
    std::vector<double> ends = s.secondsUntilInvalid({sample, stream}, 2.0);
    // Each plays its 0.15 s (nine steps) and ends within a couple of updates after that.
    for (double end : ends) {
        // Adding 1/60 repeatedly rounds, so nine steps may come out just under 0.15; the 1e-9
        // allows for that. The upper bound is about 0.183 s, the eleventh update.
        EXPECT_GE(end, 0.15 - 1e-9);
        EXPECT_LE(end, 0.15 + 2 * step + 1e-9);
    }
}

TEST(SoundLibrary, StoppedChannelRefusesEveryCall) {
    SilentSystem s;
    // The sound is 3D so that the position call is accepted while it plays; its refusal after the
    // stop then comes from the handle, not from a missing 3D mode.
    snd::Sound* sound = s.sample("long.wav", 2.0f, snd::Mode3D);
    snd::Channel channel = s.play(sound);
    snd::Vector where{1.0f, 0.0f, 0.0f};
    ASSERT_EQ(channel.set3DAttributes(&where, nullptr), snd::Ok);
    EXPECT_EQ(channel.stop(), snd::Ok);
    EXPECT_EQ(channel.stop(), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.setPaused(true), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.setVolume(0.5f), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.setMode(snd::ModeLoopNormal), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.setLoopCount(-1), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.setChannelGroup(nullptr), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.set3DAttributes(&where, nullptr), snd::ErrInvalidHandle);
    EXPECT_EQ(channel.set3DMinMaxDistance(1.0f, 5.0f), snd::ErrInvalidHandle);
    EXPECT_EQ(snd::Channel().stop(), snd::ErrInvalidHandle);
    // The channel freed by the stop serves the next play under a new handle.
    snd::Channel next = s.play(sound);
    // If the handles compared equal, a caller still holding the old one could stop or change the
    // new sound.
    EXPECT_NE(next, channel);
    EXPECT_EQ(next.setVolume(0.5f), snd::Ok);
}

TEST(SoundLibrary, BusyChannelsAreTakenOverOldestFirst) {
    SilentSystem s(2);
    // Looping sounds do not end by themselves, so only a takeover can make one of these handles
    // invalid.
    snd::Sound* sound = s.sample("loop.wav", 0.5f, snd::ModeLoopNormal);
    snd::Channel first = s.play(sound);
    snd::Channel second = s.play(sound);
    snd::Channel third = s.play(sound);
    EXPECT_EQ(first.setVolume(1.0f), snd::ErrInvalidHandle);
    EXPECT_EQ(second.setVolume(1.0f), snd::Ok);
    EXPECT_EQ(third.setVolume(1.0f), snd::Ok);
}

TEST(SoundLibrary, StreamPlayedAgainTakesOverItsOwnChannel) {
    SilentSystem s(2);
    snd::Channel other = s.play(s.sample("loop.wav", 0.5f, snd::ModeLoopNormal));
    snd::Sound* music = s.stream("music.wav", 1.0f);
    snd::Channel first = s.play(music);
    // Both channels are in use here. A play that needed a fresh one would take the oldest, which
    // is the other sound; the stream gives up its own instead.
    snd::Channel again = s.play(music);
    EXPECT_EQ(first.setVolume(1.0f), snd::ErrInvalidHandle);
    EXPECT_EQ(again.setVolume(1.0f), snd::Ok);
    EXPECT_EQ(other.setVolume(1.0f), snd::Ok);  // the stream did not need another channel
}

TEST(SoundLibrary, LoopCountPlaysThatManyMoreTimes) {
    SilentSystem s;
    // Paused from the start, so that mode and count are in place before any of the sound is mixed.
    // The count is of repeats after the first pass: 2 gives 3 x 0.2 = 0.6 s, or 36 steps.
    snd::Channel sample = s.play(s.sample("beep.wav", 0.2f), true);
    snd::Channel stream = s.play(s.stream("beep_stream.wav", 0.2f), true);
    for (snd::Channel* channel : {&sample, &stream}) {
        EXPECT_EQ(channel->setMode(snd::ModeLoopNormal), snd::Ok);
        EXPECT_EQ(channel->setLoopCount(2), snd::Ok);
    }
    s.update();  // paused: nothing of them is mixed
    sample.setPaused(false);
    stream.setPaused(false);
    std::vector<double> ends = s.secondsUntilInvalid({sample, stream}, 3.0);
    // Three passes of 0.2 s each: neither ends after the second pass.
    for (double end : ends) {
        EXPECT_GE(end, 0.6 - 1e-9);
        EXPECT_LE(end, 0.6 + 2 * step + 1e-9);
    }
}

TEST(SoundLibrary, LoopingForeverKeepsTheChannel) {
    SilentSystem s;
    snd::Channel sample = s.play(s.sample("beep.wav", 0.1f, snd::ModeLoopNormal));
    snd::Channel stream = s.play(s.stream("beep_stream.wav", 0.1f));
    // The sample loops by the mode it was created with, the stream by the mode set on its channel.
    // Neither is given a loop count, and without one the loop goes on.
    stream.setMode(snd::ModeLoopNormal);
    EXPECT_LT(s.secondsUntilInvalid(sample, 0.6), 0.0);
    // The updates that ran the sample for 0.6 s mixed the stream too, so it has already made six
    // passes and this wait adds a seventh.
    EXPECT_LT(s.secondsUntilInvalid(stream, 0.1), 0.0);
}

TEST(SoundLibrary, VolumesOutsideZeroToOneAreRefused) {
    SilentSystem s;
    snd::Channel channel = s.play(s.sample("tone.wav", 1.0f));
    snd::ChannelGroup* group = nullptr;
    ASSERT_EQ(s.system->createChannelGroup("music", &group), snd::Ok);
    // NaN compares false with everything, so a plain check for below 0 or above 1 would let it
    // through; it has to be refused as well.
    for (float volume : {1.5f, -0.01f, std::nanf("")}) {
        EXPECT_EQ(channel.setVolume(volume), snd::ErrInvalidParam);
        EXPECT_EQ(group->setVolume(volume), snd::ErrInvalidParam);
    }
    EXPECT_EQ(channel.setVolume(0.0f), snd::Ok);
    EXPECT_EQ(channel.setVolume(1.0f), snd::Ok);
    EXPECT_EQ(group->setVolume(0.3f), snd::Ok);
}

TEST(SoundLibrary, PositionsNeedA3DChannel) {
    SilentSystem s;
    snd::Channel channel = s.play(s.sample("flat.wav", 1.0f));
    snd::Vector where{0.0f, 0.0f, -4.0f};
    EXPECT_EQ(channel.set3DAttributes(&where, nullptr), snd::ErrNeeds3D);
    EXPECT_EQ(channel.set3DMinMaxDistance(1.0f, 10.0f), snd::ErrNeeds3D);
    EXPECT_EQ(channel.setMode(snd::ModeLoopOff | snd::Mode3D), snd::Ok);
    EXPECT_EQ(channel.set3DAttributes(&where, nullptr), snd::Ok);
    // The minimum must be above 0 and the maximum may not be below it: 0 to 10 and 2 to 1 are
    // refused, 2 to 20 is taken.
    EXPECT_EQ(channel.set3DMinMaxDistance(0.0f, 10.0f), snd::ErrInvalidParam);
    EXPECT_EQ(channel.set3DMinMaxDistance(2.0f, 1.0f), snd::ErrInvalidParam);
    EXPECT_EQ(channel.set3DMinMaxDistance(2.0f, 20.0f), snd::Ok);
}

TEST(SoundLibrary, SetUpCallsBelongBeforeInitAndPlaysAfter) {
    TemporaryFolder folder;
    writeToneWav("tone.wav", 0.2f);
    snd::System* system = nullptr;
    ASSERT_EQ(snd::systemCreate(&system), snd::Ok);
    snd::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound("tone.wav", snd::ModeDefault, &sound), snd::ErrUninitialized);
    snd::Channel channel;
    // The sound is still null, which an initialised system answers with ErrInvalidParam; here the
    // missing init is reported first.
    EXPECT_EQ(system->playSound(snd::ChannelFree, sound, false, &channel), snd::ErrUninitialized);
    EXPECT_EQ(system->update(), snd::ErrUninitialized);
    ASSERT_EQ(system->setOutput(snd::OutputNoSound), snd::Ok);
    ASSERT_EQ(system->init(8, snd::Init3DRightHanded), snd::Ok);
    EXPECT_EQ(system->setOutput(snd::OutputAutoDetect), snd::ErrInitialized);
    EXPECT_EQ(system->setSpeakerMode(snd::SpeakerModeStereo), snd::ErrInitialized);
    EXPECT_EQ(system->init(8, snd::Init3DRightHanded), snd::ErrInitialized);
    EXPECT_EQ(system->createSound("tone.wav", snd::ModeDefault, &sound), snd::Ok);
    channel = snd::Channel();
    EXPECT_EQ(system->playSound(snd::ChannelFree, sound, false, &channel), snd::Ok);
    system->release();
    // The handle outlives its system and is refused, not followed.
    EXPECT_EQ(channel.stop(), snd::ErrInvalidHandle);
}

TEST(SoundLibrary, SpeakerModeTheDriverCannotOpenFailsInit) {
    // The driver reports 5.1 speakers but has two channels, so the mode a caller reads from its
    // caps is one that init cannot open.
    snd::setReportedDrivers(std::vector<snd::DriverDescription>{
        {"Two-channel card", snd::CapsNone, snd::SpeakerMode5Point1, 2}});
    snd::System* system = nullptr;
    snd::systemCreate(&system);
    snd::SpeakerMode mode = snd::SpeakerModeMono;
    ASSERT_EQ(system->getDriverCaps(0, nullptr, nullptr, &mode), snd::Ok);
    EXPECT_EQ(mode, snd::SpeakerMode5Point1);
    ASSERT_EQ(system->setSpeakerMode(mode), snd::Ok);
    EXPECT_EQ(system->init(8, snd::Init3DRightHanded), snd::ErrOutputCreateBuffer);
    // The failed init leaves the system uninitialised, or this call would return ErrInitialized. A
    // caller can therefore fall back to stereo and init the same system again.
    ASSERT_EQ(system->setSpeakerMode(snd::SpeakerModeStereo), snd::Ok);
    EXPECT_EQ(system->init(8, snd::Init3DRightHanded), snd::Ok);
    system->release();
    // The list is set by a free function, not on the system, so releasing the system does not take
    // it away from later tests.
    snd::setReportedDrivers(std::nullopt);
}

TEST(SoundLibrary, SaysOnceThatItRunsWithoutOutput) {
    ::testing::internal::CaptureStderr();
    // The first system is gone before the second is made, so what was already said has to be
    // remembered outside any one system.
    for (int i = 0; i < 2; ++i) {
        snd::System* system = nullptr;
        snd::systemCreate(&system);
        system->setOutput(snd::OutputNoSound);
        EXPECT_EQ(system->init(8, snd::Init3DRightHanded), snd::Ok);
        system->release();
    }
    std::string said = ::testing::internal::GetCapturedStderr();
    size_t first = said.find("without sound output");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("without sound output", first + 1), std::string::npos) << said;
}
