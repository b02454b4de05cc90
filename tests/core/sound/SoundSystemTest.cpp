// SoundSystem's records, channel names, fades and stops, on the silent output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/sound/SoundSystem.h"
#include "support/TemporaryFolder.h"
#include "support/ToneFile.h"

namespace {

// Fade speeds in these tests count as volume per second, so one update moves a volume by fadeSpeed
// / 60: about 0.0042 at 0.25, and 0.05 at 3.0.
constexpr float step = 1.0f / 60.0f;

// The tests share one SoundSystem, reached through its singleton. Those that count records or
// loaded sounds need it to hold none when their body begins.
class SoundSystemTest : public ::testing::Test {
protected:
    // The driver choice must be in the environment before OpenAL Soft opens a device; its null
    // backend lets the tests run on a machine without audio hardware. The folder member already
    // exists when the wave files are written.
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        writeToneWav("tone.wav", 2.0f);
        writeToneWav("voice.wav", 2.0f, 330.0f);
        writeToneWav("music.wav", 3.0f, 220.0f);
    }
    // True while the channel is a live play of the library.
    static bool live(platform::sound::Channel channel) {
        // The probe has a side effect: it asks the channel to run, so calling it on a paused
        // channel resumes it. Any result other than an invalid handle counts as live.
        return channel.setPaused(false) != platform::sound::ErrInvalidHandle;
    }
    // Time passes for the sound system only through these calls, so a test decides exactly how
    // many fade steps have happened.
    void updates(int count) {
        for (int i = 0; i < count; ++i) sound.update(step);
    }

    TemporaryFolder folder;
    SoundSystem& sound = SoundSystem::getInstance();
};

}  // namespace

TEST_F(SoundSystemTest, ReplayingANameReusesItsRecordAndStopsItsChannel) {
    SoundInstance* first = sound.play2D("come_closer", "voice.wav", "goddess", 0.7f, 0.7f, false);
    ASSERT_NE(first, nullptr);
    // A value other than the default marks the record, so the second play can be seen to keep it.
    first->fadeSpeed = 3.0f;
    // The handle is copied because the replay writes its new channel into the same record; reading
    // first->channel afterwards would give the new play.
    platform::sound::Channel firstChannel = first->channel;
    ASSERT_TRUE(live(firstChannel));

    SoundInstance* second = sound.play2D("come_closer", "voice.wav", "goddess", 0.7f, 0.7f, false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(sound.instances.size(), 1u);
    EXPECT_FALSE(live(firstChannel));
    EXPECT_TRUE(live(second->channel));
    EXPECT_EQ(second->fadeSpeed, 3.0f);  // the record's own settings stay
    EXPECT_EQ(sound.sounds.size(), 1u);  // and the file was loaded once
}

TEST_F(SoundSystemTest, ChannelNameStopsTheStreamRegisteredUnderIt) {
    SoundInstance* music = sound.playMusic("aldea", "music.wav", "aldea", 1.0f, 1.0f, true);
    platform::sound::Channel musicChannel = music->channel;
    ASSERT_TRUE(live(musicChannel));

    sound.play2D("other", "tone.wav", "patio", 1.0f, 1.0f, false);
    EXPECT_TRUE(live(musicChannel));  // another channel name leaves it alone

    // The record name is new, so the shared channel name "aldea" is the one thing linking this
    // play to the music. It also shows that a 2D play can cut a stream.
    SoundInstance* later = sound.play2D("door", "voice.wav", "aldea", 1.0f, 1.0f, false);
    EXPECT_FALSE(live(musicChannel));
    EXPECT_TRUE(live(later->channel));
}

TEST_F(SoundSystemTest, EveryPlayUnderAChannelNameCutsTheOneBeforeIt) {
    btVector3 door(2.0f, 0.0f, 0.0f), still(0.0f, 0.0f, 0.0f);
    // Wraps the three ways to start a sound behind one signature, so the loops below can pair each
    // with each, itself included: nine pairs.
    struct Play {
        const char* name;
        std::function<SoundInstance*(SoundSystem&, const char* name)> start;
    };
    // The voice lines of the story: 2D lines, a 3D line, and the last one, a stream.
    const Play plays[] = {
        {"2D", [](SoundSystem& s, const char* n) { return s.play2D(n, "voice.wav", "goddess", 0.7f, 0.7f, false); }},
        {"3D",
         [&](SoundSystem& s, const char* n) {
             // door and still are captured by reference, which holds because the table is used
             // only within this test body.
             return s.play3D(n, "tone.wav", "goddess", &door, &still, false, 0.7f, 0.7f, -1.0f, 10000.0f);
         }},
        {"stream", [](SoundSystem& s, const char* n) { return s.playMusic(n, "music.wav", "goddess", 0.7f, 0.7f, false); }},
    };
    for (const Play& earlier : plays) {
        for (const Play& later : plays) {
            SCOPED_TRACE(std::string(earlier.name) + " line, then a " + later.name + " line");
            SoundInstance* first = earlier.start(sound, "come_closer");
            platform::sound::Channel firstChannel = first->channel;
            ASSERT_TRUE(live(firstChannel));
            // Started between the two lines, so it is already playing when the second one makes
            // its cut.
            SoundInstance* unrelated = sound.play2D("wind", "tone.wav", "wind", 1.0f, 1.0f, true);
            SoundInstance* second = later.start(sound, "dont_be_afraid");
            // The two lines have different record names, so the cut must come from the channel
            // name and not from a record being reused.
            EXPECT_NE(second, first);
            EXPECT_FALSE(live(firstChannel)) << "the new line cuts the one still playing";
            EXPECT_TRUE(live(second->channel));
            EXPECT_TRUE(live(unrelated->channel)) << "another channel name is left alone";
            // Stops all three at once so that the next pair does not begin with a channel left
            // over from this one.
            for (const char* name : {"come_closer", "dont_be_afraid", "wind"}) sound.stopSound(name, false, true);
        }
    }
    // Without a channel name nothing is cut.
    SoundInstance* decoy = sound.play2D("decoy", "tone.wav", "", 1.0f, 1.0f, false);
    SoundInstance* absorb = sound.play2D("absorb", "voice.wav", "", 1.0f, 1.0f, false);
    EXPECT_TRUE(live(decoy->channel));
    EXPECT_TRUE(live(absorb->channel));
}

TEST_F(SoundSystemTest, PlaysAfterReleaseHandBackSilentRecords) {
    // Gives release a running sound to deal with, rather than an idle system.
    sound.play2D("before", "tone.wav", "", 1.0f, 1.0f, true);
    sound.release();
    ASSERT_EQ(sound.system, nullptr);
    btVector3 position(1.0f, 0.0f, 0.0f), still(0.0f, 0.0f, 0.0f);
    ::testing::internal::CaptureStdout();
    // One call of each method that hands out a record, all made after the release. Callers can use
    // the result without a null check, since a record comes back even though no sound was loaded.
    SoundInstance* records[] = {
        sound.play2D("voice", "voice.wav", "goddess", 1.0f, 1.0f, false),
        sound.play3D("fire", "tone.wav", "7", &position, &still, true, 0.0f, 0.25f, -1.0f, 10000.0f),
        sound.playMusic("aldea", "music.wav", "aldea", 0.0f, 0.25f, true),
        sound.prepareSound("door", "tone.wav", "door", true),
        sound.startStream("credits", "music.wav", "credits", false),
    };
    for (SoundInstance* record : records) {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->sound, nullptr);
        // The record's channel answers as an invalid handle, so calls on it fail quietly instead
        // of reaching a library that is gone.
        EXPECT_FALSE(live(record->channel));
    }
    EXPECT_EQ(records[0]->name, "voice");
    // Reuse by name works without the library too, so repeated plays do not pile up records.
    EXPECT_EQ(sound.play2D("voice", "voice.wav", "goddess", 1.0f, 1.0f, false), records[0]);
    // From here to the updates, the calls run on records whose sound is null and must get through
    // without using it.
    sound.setSoundPosition("fire", &position);
    sound.stopSound("aldea", false, true);
    sound.stopAll(true);
    updates(3);
    EXPECT_EQ(sound.getCpuUsage(), 0.0f);
    // The capture began before the first silent play, so a message from any call since then would
    // fail this.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sound.sounds.empty()) << "nothing is loaded without the library";
}

TEST_F(SoundSystemTest, FileFirstPlayedIn2DStays2DButPlay3DPlacesItsChannel) {
    SoundInstance* flat = sound.play2D("flat", "tone.wav", "", 1.0f, 1.0f, false);
    // The position itself does not matter; the call is a probe, because a channel in 2D mode
    // refuses it with ErrNeeds3D.
    platform::sound::Vector where{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(flat->channel.set3DAttributes(&where, nullptr), platform::sound::ErrNeeds3D);

    btVector3 position(0.0f, 0.0f, -2.0f), still(0.0f, 0.0f, 0.0f);
    SoundInstance* placed =
        sound.play3D("placed", "tone.wav", "", &position, &still, false, 1.0f, 1.0f, -1.0f, 10000.0f);
    // Both plays share one loaded sound, so the different answers of their channels cannot come
    // from the file.
    EXPECT_EQ(placed->sound, flat->sound);
    EXPECT_EQ(placed->channel.set3DAttributes(&where, nullptr), platform::sound::Ok);

    // A new channel of the cached sound is still a 2D one.
    platform::sound::Channel plain;
    // Goes past SoundSystem and straight to the library. If play3D had switched the shared sound
    // to 3D instead of its own channel, this new channel would accept a position.
    ASSERT_EQ(sound.system->playSound(platform::sound::ChannelFree, flat->sound, false, &plain),
              platform::sound::Ok);
    EXPECT_EQ(plain.set3DAttributes(&where, nullptr), platform::sound::ErrNeeds3D);
}

TEST_F(SoundSystemTest, FadeRisesByFadeSpeedPerUpdateAndHoldsAtTheTarget) {
    SoundInstance* record = sound.play2D("wind", "tone.wav", "", 0.5f, 1.0f, true);
    updates(1);
    EXPECT_NEAR(record->volume, 0.5f + 0.25f / 60.0f, 1e-6f);
    // That makes 118 updates: 0.5 + 118 x 0.25 / 60 is about 0.992, just short of the target. The
    // full rise of 0.5 takes 120.
    updates(117);
    EXPECT_LT(record->volume, 1.0f);
    // One update more than the 120 needed, which leaves room for rounding in the summed steps.
    updates(3);
    EXPECT_EQ(record->volume, 1.0f);
    updates(60);
    EXPECT_EQ(record->volume, 1.0f);
    EXPECT_TRUE(record->playing);
}

TEST_F(SoundSystemTest, StopAllWithFadeFadesEachAtItsOwnSpeedThenPauses) {
    SoundInstance* slow = sound.play2D("fire", "tone.wav", "", 1.0f, 1.0f, true);
    SoundInstance* fast = sound.play2D("steps", "voice.wav", "", 1.0f, 1.0f, true);
    fast->fadeSpeed = 3.0f;
    sound.stopAll(false);
    EXPECT_EQ(slow->targetVolume, 0.0f);
    EXPECT_EQ(fast->targetVolume, 0.0f);
    EXPECT_EQ(slow->volume, 1.0f);  // nothing is silenced yet

    // Ten steps of 0.05 take the fast one from 1 to 0.5, while the slow one loses only about
    // 0.042.
    updates(10);
    EXPECT_NEAR(fast->volume, 0.5f, 1e-4f);
    EXPECT_NEAR(slow->volume, 1.0f - 10 * 0.25f / 60.0f, 1e-4f);
    // The fast fade needs 20 updates and has now had 21; the slow one is still near 0.91.
    updates(11);
    EXPECT_EQ(fast->volume, 0.0f);
    EXPECT_FALSE(fast->playing);
    EXPECT_TRUE(slow->playing);
    // The slow fade needs 240 updates and has had 251 by now.
    updates(230);
    EXPECT_EQ(slow->volume, 0.0f);
    EXPECT_FALSE(slow->playing);
    // Paused, not stopped: raising the target resumes the same channel.
    EXPECT_TRUE(live(slow->channel));
}

TEST_F(SoundSystemTest, StopAllImmediateSilencesAndPausesEverythingAtOnce) {
    SoundInstance* a = sound.play2D("a", "tone.wav", "", 0.8f, 0.8f, true);
    // Starts at 0.4 on its way up to 1.0, so the stop has to cancel a rise as well as silence the
    // sound. With the old target kept, the updates below would bring it back.
    SoundInstance* b = sound.playMusic("b", "music.wav", "b", 0.4f, 1.0f, true);
    sound.stopAll(true);
    for (SoundInstance* record : {a, b}) {
        EXPECT_EQ(record->volume, 0.0f);
        EXPECT_EQ(record->targetVolume, 0.0f);
        EXPECT_FALSE(record->playing);
    }
    updates(5);
    EXPECT_EQ(a->volume, 0.0f);
    EXPECT_EQ(b->volume, 0.0f);
}

TEST_F(SoundSystemTest, FadeOutClearsItsFlagAtZeroAndEndsPaused) {
    // At 0.05 per update the volume runs 0.06, 0.01, -0.04, then 0, and the update after that
    // pauses the record. The four single updates below follow these values.
    SoundInstance* record = sound.play2D("panic", "tone.wav", "", 0.06f, 0.06f, true);
    record->fadeSpeed = 3.0f;
    sound.stopSound("panic", true, false);
    EXPECT_TRUE(record->fadingOut);
    updates(1);
    EXPECT_TRUE(record->fadingOut);
    updates(1);
    EXPECT_FALSE(record->fadingOut);
    EXPECT_LT(record->volume, 0.0f);  // the fade overshoots below 0 ...
    updates(1);
    EXPECT_EQ(record->volume, 0.0f);  // ... and comes back to the target
    updates(1);
    EXPECT_FALSE(record->playing);
}

TEST_F(SoundSystemTest, StopNowStopsTheChannelAtOnce) {
    SoundInstance* record = sound.play2D("title_track", "tone.wav", "", 1.0f, 1.0f, true);
    // Keeps the handle of this very play, so the check after the stop does not depend on what the
    // record holds by then.
    platform::sound::Channel channel = record->channel;
    sound.stopSound("title_track", false, true);
    EXPECT_FALSE(live(channel));
    EXPECT_EQ(record->targetVolume, 0.0f);
    // An immediate stop does not pass through the fade, so it leaves no fade flag behind.
    EXPECT_FALSE(record->fadingOut);
}

TEST_F(SoundSystemTest, NamesWithoutARecordAreIgnored) {
    EXPECT_EQ(sound.findSoundInstance("nobody"), nullptr);
    btVector3 position(1.0f, 2.0f, 3.0f);
    sound.stopSound("nobody", true, true);
    sound.setSoundPosition("nobody", &position);
    // A null record is accepted, so the result of a failed lookup can be passed on directly.
    sound.setInstancePosition(nullptr, position);
    // Looking up an unknown name must not create a record for it.
    EXPECT_TRUE(sound.instances.empty());
}

TEST_F(SoundSystemTest, ReportsProcessorUseOfItsUpdates) {
    btVector3 position(0.0f, 0.0f, -2.0f), still(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 20; ++i) {
        // Distinct names give twenty separate records; a repeated name would reuse one and leave
        // the updates little to do.
        sound.play3D("loop" + std::to_string(i), "tone.wav", "", &position, &still, true, 1.0f,
                     1.0f, -1.0f, 10000.0f);
    }
    // The figure comes from measured updates, so it is zero until one has run.
    EXPECT_EQ(sound.getCpuUsage(), 0.0f);
    updates(30);
    float usage = sound.getCpuUsage();
    // The share depends on the machine, so only its bounds are checked.
    EXPECT_GT(usage, 0.0f);
    EXPECT_LT(usage, 100.0f);
}
