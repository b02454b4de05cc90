// What SoundSystem's plays, fades and stops sound like, taken from the silent output's mix:
// each update mixes the time since the one before with the volumes that update set.
#include <gtest/gtest.h>

#include <vector>

#include "core/sound/SoundSystem.h"
#include "platform/sound/SoundFileWriter.h"
#include "support/SteppedMixClock.h"
#include "support/TapCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"

namespace {

constexpr float step = 1.0f / 60.0f;

class SoundSystemOutput : public ::testing::Test {
protected:
    void SetUp() override {
        writeToneWav("tone.wav", 3.0f);
        writeToneWav("other.wav", 3.0f, testTone / 2);
        sound = &SoundSystem::getInstance();
    }
    // A step of mix, then one fixed update; returns where the mix stands after it.
    double update() {
        clock.advance(step);
        sound->update(step);
        return capture.now();
    }
    // Updates for about `seconds` of mix; returns where that began.
    double run(double seconds) {
        double from = capture.now();
        while (capture.now() < from + seconds) update();
        return from;
    }
    // The second half of the mix made by update k, given the marks updates returned.
    float heardAt(const std::vector<double>& marks, int k) const {
        return capture.heard(0.5 * (marks[k - 1] + marks[k]), marks[k]);
    }

    TemporaryFolder folder;
    TapCapture capture;
    SteppedMixClock clock;
    SoundSystem* sound = nullptr;
};

}  // namespace

TEST_F(SoundSystemOutput, StartedSoundIsHeardAndStopNowSilencesIt) {
    sound->play2D("title_track", "tone.wav", "", 1.0f, 1.0f, true);
    double playing = run(0.3);
    double stopping = capture.now();
    sound->stopSound("title_track", false, true);
    double stopped = run(0.3);
    EXPECT_GT(capture.heard(playing, stopping), 0.1f);
    EXPECT_LT(capture.heard(stopped, capture.now()), 0.0005f);
}

TEST_F(SoundSystemOutput, FadeLowersTheLevelOverItsNumberOfUpdates) {
    SoundInstance* record = sound->play2D("steps", "tone.wav", "", 1.0f, 1.0f, true);
    record->fadeSpeed = 3.0f;  // from 1 to 0 in 20 fixed updates
    double before = run(0.2);
    std::vector<double> marks{capture.now()};
    float full = capture.heard(before + 0.05, marks[0]);
    ASSERT_GT(full, 0.1f);
    sound->stopSound("steps", false, false);
    for (int k = 1; k <= 30; ++k) marks.push_back(update());
    // Update k sets the volume 1 - k / 20.
    for (int k : {5, 10, 15, 19}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(heardAt(marks, k) / full, 1.0f - k / 20.0f, 0.01f);
    }
    EXPECT_LT(capture.heard(marks[20], marks[30]), 0.0005f);
    EXPECT_FALSE(record->playing);
}

TEST_F(SoundSystemOutput, StopAllImmediatelyPausesEverySoundAndAFadeUpResumesIt) {
    sound->play2D("fire", "tone.wav", "", 1.0f, 1.0f, true);
    SoundInstance* music = sound->playMusic("patio", "other.wav", "patio", 1.0f, 1.0f, true);
    double playing = run(0.2);
    double pausing = capture.now();
    sound->stopAll(true);
    double paused = run(0.3);
    std::vector<double> marks{capture.now()};
    music->fadeSpeed = 3.0f;
    music->targetVolume = 1.0f;
    for (int k = 1; k <= 25; ++k) marks.push_back(update());
    float full = capture.heard(playing, pausing);
    EXPECT_GT(full, 0.1f);
    EXPECT_LT(capture.heard(paused, marks[0]), 0.0005f);
    // The music resumes at the volume of its fade, with nothing of its old level; the fire
    // keeps its target of 0 and stays paused.
    EXPECT_LT(capture.heard(marks[0], marks[1]), 0.05f * full);
    EXPECT_GT(capture.heard(marks[22], marks[25]), 0.5f * full);
}

TEST_F(SoundSystemOutput, VolumeBelowZeroIsSilenceNotFullLevel) {
    sound->play2D("quiet", "tone.wav", "", -0.5f, 0.0f, true);
    double quiet = run(0.3);
    double switching = capture.now();
    sound->stopSound("quiet", false, true);
    sound->play2D("loud", "tone.wav", "", 0.5f, 0.5f, true);
    double loud = run(0.3);
    EXPECT_LT(capture.heard(quiet, switching), 0.0005f);
    EXPECT_GT(capture.heard(loud, capture.now()), 0.05f);
}

TEST_F(SoundSystemOutput, ThreeDSoundIsQuieterFarAwayAndOnTheListenersSide) {
    sound->setListener(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, -1), btVector3(0, 1, 0));
    btVector3 ahead(0.0f, 0.0f, -1.0f), still(0.0f, 0.0f, 0.0f);
    sound->play3D("fuego", "tone.wav", "fuego", &ahead, &still, true, 1.0f, 1.0f, 1.0f, 100.0f);
    double nearFrom = run(0.25) + 0.05;
    double moving = capture.now();
    btVector3 farAhead(0.0f, 0.0f, -6.0f);
    sound->setSoundPosition("fuego", &farAhead);
    double farFrom = run(0.25) + 0.05;
    double turning = capture.now();
    btVector3 left(-4.0f, 0.0f, 0.0f);
    sound->setSoundPosition("fuego", &left);
    double leftFrom = run(0.25) + 0.05;
    double end = capture.now();
    float nearLevel = capture.heard(nearFrom, moving);
    ASSERT_GT(nearLevel, 0.05f);
    // Roll-off scale 2 from the start-up settings: 1 / (1 + 2 * 5) at six units.
    EXPECT_NEAR(capture.heard(farFrom, turning) / nearLevel, 1.0f / 11.0f, 0.02f);
    EXPECT_GT(capture.level(0, leftFrom, end), 2.0f * capture.level(1, leftFrom, end));
}

TEST_F(SoundSystemOutput, MinimumDistanceAtOrBelowZeroKeepsTheLibraryDefaults) {
    btVector3 three(0.0f, 0.0f, -3.0f), still(0.0f, 0.0f, 0.0f);
    sound->play3D("defaults", "tone.wav", "", &three, &still, true, 1.0f, 1.0f, -1.0f, 10000.0f);
    double defaults = run(0.25) + 0.05;
    double switching = capture.now();
    sound->stopSound("defaults", false, true);
    sound->play3D("own", "other.wav", "", &three, &still, true, 1.0f, 1.0f, 3.0f, 200.0f);
    double own = run(0.25) + 0.05;
    // Default minimum distance 1: 1 / (1 + 2 * 2) at three units; a minimum of 3: full level.
    float ownLevel = capture.heard(own, capture.now());
    ASSERT_GT(ownLevel, 0.05f);
    EXPECT_NEAR(capture.heard(defaults, switching) / ownLevel, 0.2f, 0.02f);
}

TEST_F(SoundSystemOutput, MusicStreamFadesInFromSilence) {
    ASSERT_TRUE(platform::sound::writeSoundFile("dark_fallout.ogg",
                                                platform::sound::SoundFileFormat::OggVorbis, 44100,
                                                2, toneSamples(3.0f, testTone, 0.5f, 2)));
    SoundInstance* music =
        sound->playMusic("title_track", "dark_fallout.ogg", "title_track", 0.0f, 1.0f, true);
    music->fadeSpeed = 1.0f;  // full after 60 updates
    std::vector<double> marks{capture.now()};
    for (int k = 1; k <= 70; ++k) marks.push_back(update());
    float full = capture.heard(marks[62], marks[70]);
    ASSERT_GT(full, 0.1f);
    for (int k : {1, 15, 30, 45}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(heardAt(marks, k) / full, k / 60.0f, 0.01f);
    }
}

TEST_F(SoundSystemOutput, PositionsFollowAThreeDRecord) {
    btVector3 origin(0, 0, 0), up(0, 1, 0);
    // Facing -z with y up: -x is on the listener's left, +x on its right.
    sound->setListener(origin, origin, btVector3(0, 0, -1), up);
    btVector3 left(-3.0f, 0.0f, 0.0f), right(3.0f, 0.0f, 0.0f);
    SoundInstance* crow = sound->play3D("crow", "tone.wav", "crow", &left, &origin, true, 1.0f, 1.0f, -1.0f, 10000.0f);
    double onLeft = run(0.25) + 0.05;
    double moving = capture.now();
    sound->setInstancePosition(crow, right);
    double onRight = run(0.25) + 0.05;
    double replaying = capture.now();
    // Played again: a position by name moves the record's new channel.
    sound->play3D("crow", "tone.wav", "crow", &left, &origin, true, 1.0f, 1.0f, -1.0f, 10000.0f);
    sound->setSoundPosition("crow", &right);
    double replayed = run(0.25) + 0.05;
    double turning = capture.now();
    // Turned round, the listener has the sound on its left.
    sound->setListener(origin, origin, btVector3(0, 0, 1), up);
    double turned = run(0.25) + 0.05;
    double end = capture.now();

    auto leftOverRight = [this](double from, double to) {
        return capture.level(0, from, to) / capture.level(1, from, to);
    };
    for (double from : {onLeft, onRight, replayed, turned}) EXPECT_GT(capture.heard(from, from + 0.15), 0.02f);
    EXPECT_GT(leftOverRight(onLeft, moving), 2.0f);
    EXPECT_LT(leftOverRight(onRight, replaying), 0.5f);
    EXPECT_LT(leftOverRight(replayed, turning), 0.5f);
    EXPECT_GT(leftOverRight(turned, end), 2.0f);
}
