// The cemetery's intro started by a player who does not wait for the title: Enter or Space into
// the game window while the level still fades in from black, as soon as the window takes the
// keyboard, or at the fade's last moment. Whenever the start comes, the title is gone while the
// intro's rails run (Enter pressed again if it is up, as it asks), the player is born and the
// first sign comes up.
#include <gtest/gtest.h>

#include <string>

#include "core/World.h"
#include "core/entity/Entity.h"
#include "graphics/camera/CameraSystem.h"
#include "playthrough/WholeGame.h"
#include "support/XWindows.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

struct EarlyStart {
    const char* name;
    // The xdotool key pressed.
    const char* key;
    // True: at the fade's end (the first pass with the picture clear); false: as soon as the
    // game window takes the keyboard, the fade half way or less.
    bool atTheFadesEnd;
};

void PrintTo(const EarlyStart& start, std::ostream* out) { *out << start.name; }

class EarlyStartOfTheIntro : public WholeGame, public testing::WithParamInterface<EarlyStart> {};

}  // namespace

TEST_P(EarlyStartOfTheIntro, TheTitleGoesAndThePlayerIsBorn) {
    const EarlyStart& start = GetParam();
    // 640 x 480, English subtitles; then Start.
    ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Return"));
    ASSERT_TRUE(passUntil([&] { return currentLevelIs("cementerio"); }, 100)) << "the cemetery loads";
    ASSERT_TRUE(sequenceRuns("cineSeq01")) << "the intro waits for its start";
    ASSERT_TRUE(focusWithTheClockStill()) << "the game window takes the keyboard";
    if (start.atTheFadesEnd) {
        ASSERT_TRUE(passUntil([&] { return cameras().getFadeAlpha() == 0.0f; }, 100)) << "the fade-in ends";
    } else {
        ASSERT_GT(cameras().getFadeAlpha(), 100.0f) << "the level still fades in";
    }
    ASSERT_FALSE(cameras().getTitleLogo().shown) << "no title yet";
    press(start.key);

    // The intro's rails: whenever the title is up the player presses Enter, as it says.
    bool titleSeenOnTheRails = false;
    bool enterPressed = false;
    ASSERT_TRUE(passUntil(
        [&] {
            if (!cameras().getTitleLogo().shown && !titleOnScreen(frame())) return cameras().getCurrentRailId() == 2;
            if (cameras().getCurrentRailId() == 2) titleSeenOnTheRails = true;
            if (!enterPressed) {
                tapKeys("Return");
                enterPressed = true;
            }
            return false;
        },
        400))
        << "the camera rides down to the grave with no title over it";
    EXPECT_FALSE(titleSeenOnTheRails);
    ASSERT_TRUE(passUntil([&] { return sequenceName() != "cineSeq01"; }, 400)) << "the intro ends";
    EXPECT_TRUE(player()->active) << "the player is born";
    EXPECT_FALSE(cameras().getTitleLogo().shown);
    EXPECT_FALSE(titleOnScreen(frame())) << "no title over the cemetery";
    ASSERT_TRUE(signShown("t001")) << "the first sign comes up";
    theSignIsDrawn("t001");
    // And the title does not come back later.
    for (int i = 0; i < 30; ++i) advance();
    EXPECT_FALSE(cameras().getTitleLogo().shown);
    EXPECT_FALSE(titleOnScreen(frame()));
}

INSTANTIATE_TEST_SUITE_P(WhileTheCemeteryFadesIn, EarlyStartOfTheIntro,
                         testing::Values(EarlyStart{"EnterAsSoonAsTheWindowTakesKeys", "Return", false},
                                         EarlyStart{"SpaceAsSoonAsTheWindowTakesKeys", "space", false},
                                         EarlyStart{"EnterAtTheFadesEnd", "Return", true},
                                         EarlyStart{"SpaceAtTheFadesEnd", "space", true}),
                         [](const testing::TestParamInfo<EarlyStart>& info) { return std::string(info.param.name); });
