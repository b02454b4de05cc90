// The overlays' timings, stepped frame by frame without images (nothing is drawn, all is timed).
#include <gtest/gtest.h>

#include <cmath>

#include "core/Application.h"
#include "graphics/camera/CreditsScroll.h"
#include "graphics/camera/Letterbox.h"
#include "graphics/camera/ScreenFade.h"
#include "graphics/camera/Subtitles.h"
#include "graphics/camera/TitleLogo.h"

namespace {

constexpr float frame = 0.125f;  // exact in binary, so the sums below are exact

TEST(ScreenFade, FromBlackClearsIn1275MillisecondsAndToBlackTakes255Seconds) {
    ScreenFade fade(nullptr, nullptr, 800, 600);
    EXPECT_EQ(fade.fadeAlpha, 0.0f);
    fade.setInstant(true);
    EXPECT_EQ(fade.fadeAlpha, 255.0f);
    fade.toggleToBlack();
    // Clearing takes off 200 a second, so each frame of 0.125 s takes 25 and ten take 250.
    for (int i = 0; i < 10; ++i) fade.draw(frame);  // 1.25 s: 255 - 250
    EXPECT_FLOAT_EQ(fade.fadeAlpha, 5.0f);
    fade.draw(0.025f);  // 1.275 s
    EXPECT_NEAR(fade.fadeAlpha, 0.0f, 1e-4f);
    // One more frame past the end must hold at 0 and not go negative.
    fade.draw(frame);
    EXPECT_EQ(fade.fadeAlpha, 0.0f);

    // The toggle reverses the direction: after the clearing above, this one darkens, at 100 a
    // second or 12.5 a frame.
    fade.toggleToBlack();
    for (int i = 0; i < 20; ++i) fade.draw(frame);  // 2.5 s
    EXPECT_FLOAT_EQ(fade.fadeAlpha, 250.0f);
    // 250 + 12.5 would be 262.5; the alpha is capped at 255.
    fade.draw(frame);
    EXPECT_EQ(fade.fadeAlpha, 255.0f);
    // A gap of render time counts as its length here; the camera system turns gaps over 2 s to 0.
    fade.setInstant(false);
    // The instant change sets the direction as well as the alpha.
    EXPECT_EQ(fade.fadeAlpha, 0.0f);
    EXPECT_FALSE(fade.fadeToBlack);
}

TEST(ScreenFade, TheLoadingScreenTakesThePlaceOfTheBlackImage) {
    ScreenFade fade(nullptr, nullptr, 800, 600);
    EXPECT_EQ(fade.overlayImage, fade.blackPixel);
    fade.setLoadingScreen(true);
    EXPECT_EQ(fade.overlayImage, fade.loadingScreen);
    fade.setLoadingScreen(false);
    EXPECT_EQ(fade.overlayImage, fade.blackPixel);
}

TEST(TitleLogo, TwentySixFramesToAppearAndAsManyToVanish) {
    TitleLogo logo(nullptr, nullptr, 800, 600);
    logo.shown = true;
    // The alpha moves 10 per draw even though the argument stays 0, so this fade counts frames and
    // not time. The 26th step would reach 260 and is capped at 255; on the way back 255 - 250
    // leaves 5, and the last step stops at 0.
    for (int i = 0; i < 25; ++i) logo.draw(0);
    EXPECT_EQ(logo.logoAlpha, 250);
    logo.draw(0);
    EXPECT_EQ(logo.logoAlpha, 255);
    logo.shown = false;
    for (int i = 0; i < 25; ++i) logo.draw(0);
    EXPECT_EQ(logo.logoAlpha, 5);
    logo.draw(0);
    EXPECT_EQ(logo.logoAlpha, 0);
}

TEST(TitleLogo, PressEnterPulsesAboutEveryPiSecondsUnderTheLogosAlpha) {
    const struct {
        uint32_t ms;
        int alpha;
    } cases[] = {{0, 127}, {785, 254}, {2356, 0}, {3142, 127}, {785 + 3142, 254}};
    // The values follow a sine of 0.002 x ms, swinging between 0 and the given alpha: the middle
    // at 0 ms, the top near 785, the bottom near 2356, and the same again 3142 ms later.
    for (const auto& c : cases) EXPECT_NEAR(TitleLogo::pressEnterAlpha(255, c.ms), c.alpha, 1) << c.ms;
    // Seven seconds cover more than two pulses. The line may not be brighter than the logo, so it
    // stays hidden while the logo's alpha is 0.
    for (uint32_t ms = 0; ms < 7000; ms += 37)
        for (int alpha : {0, 10, 128, 255}) EXPECT_LE(TitleLogo::pressEnterAlpha(alpha, ms), alpha);
}

class SubtitleTiming : public ::testing::Test {
protected:
    // Subtitles ignore set, clear and draw while this global is 0, so it has to be on before a
    // test body runs. TearDown puts it back for the tests that follow.
    void SetUp() override { application.subtitles = 1; }
    void TearDown() override { application.subtitles = 0; }
    void run(float seconds) {
        // Draws whole frames, rounding up: 0.625 s is five draws and 1 s is eight.
        for (float t = 0; t < seconds; t += frame) subtitles.draw(frame);
    }
    // The image map is empty; names are accepted and timed without an image.
    Subtitles subtitles{{}, 800, 600, 0.5f};
};

TEST_F(SubtitleTiming, FadesInStaysItsSecondsAndFadesOut) {
    subtitles.set("st1", 3);
    // The fade-in adds 400 a second, 50 a frame; the sixth frame would make 300 and is capped at
    // 255.
    run(0.625f);  // five frames: 250
    EXPECT_EQ(subtitles.currentAlpha, 250.0f);
    run(frame);
    EXPECT_EQ(subtitles.currentAlpha, 255.0f);
    run(3 - 0.75f - frame);  // 2.875 s counted
    EXPECT_EQ(subtitles.currentSubtitle, "st1");
    // The 24th frame completes the three seconds, fade-in included. The subtitle then moves from
    // current to previous, which is the slot that fades out.
    run(frame);  // 3 s: the fade-out begins
    EXPECT_EQ(subtitles.currentSubtitle, "");
    EXPECT_EQ(subtitles.previousSubtitle, "st1");
    EXPECT_EQ(subtitles.previousAlpha, 255.0f);
    run(0.625f);  // 255 - 250
    EXPECT_EQ(subtitles.previousSubtitle, "st1");
    run(frame);
    EXPECT_EQ(subtitles.previousSubtitle, "");
}

TEST_F(SubtitleTiming, MinusOneStaysUntilCleared) {
    subtitles.set("st9", -1);
    run(60);
    EXPECT_EQ(subtitles.currentSubtitle, "st9");
    subtitles.clear();
    EXPECT_EQ(subtitles.previousSubtitle, "st9");
    run(1);
    EXPECT_EQ(subtitles.previousSubtitle, "");
    EXPECT_EQ(subtitles.currentSubtitle, "");
}

TEST_F(SubtitleTiming, ANewSubtitleWaitsForTheOldOneToFadeOut) {
    subtitles.set("st2", 9);
    run(1);
    // The old subtitle moves to previous at once, without waiting for its nine seconds to pass.
    subtitles.set("st3", 1);
    EXPECT_EQ(subtitles.previousSubtitle, "st2");
    run(0.625f);  // st2 fades out; st3 is neither shown nor timed
    EXPECT_EQ(subtitles.previousSubtitle, "st2");
    EXPECT_EQ(subtitles.currentAlpha, 0.0f);
    EXPECT_EQ(subtitles.subtitleElapsed, 0.0f);
    run(frame);
    EXPECT_EQ(subtitles.previousSubtitle, "");
    // The frame that ended the fade-out is not counted for st3: seven frames make 0.875 s, and the
    // eighth completes its second.
    run(1 - frame);  // st3 counts from here
    EXPECT_EQ(subtitles.currentSubtitle, "st3");
    run(frame);
    EXPECT_EQ(subtitles.currentSubtitle, "");
}

TEST_F(SubtitleTiming, UnknownNamesAndSubtitlesOffChangeNothing) {
    subtitles.set("st4", 10);
    run(1);
    // Names must match exactly, in case and without trailing spaces, and both 0 and 16 lie outside
    // the known numbers. A refused name neither replaces st4 nor restarts its time.
    for (const char* name : {"st0", "st16", "ST1", "", "st1 "}) subtitles.set(name, 5);
    EXPECT_EQ(subtitles.currentSubtitle, "st4");
    EXPECT_EQ(subtitles.subtitleElapsed, 1.0f);
    application.subtitles = 0;
    subtitles.set("st5", 7);
    subtitles.clear();
    // Twenty seconds would outlast the ten given to st4, but with subtitles off its time stands
    // still.
    run(20);
    EXPECT_EQ(subtitles.currentSubtitle, "st4");
    EXPECT_EQ(subtitles.subtitleElapsed, 1.0f);
}

TEST(SubtitlePlacement, WithoutSt1ThereIsNoRectangleAndNothingDivides) {
    application.subtitles = 2;
    Subtitles subtitles({{"st2", nullptr}}, 800, 600, 0);
    EXPECT_FALSE(subtitles.placed);
    subtitles.set("st2", 1);
    for (int i = 0; i < 20; ++i) subtitles.draw(frame);
    EXPECT_EQ(subtitles.currentSubtitle, "");  // timed all the same
    application.subtitles = 0;
}

TEST(Letterbox, BarsEaseInAndOutAndStopOnceBothAreHidden) {
    Letterbox letterbox(nullptr, 800, 600);
    EXPECT_EQ(letterbox.topOffset(), -150.0f);
    EXPECT_EQ(letterbox.bottomOffset(), 600.0f);
    EXPECT_EQ(letterbox.topBarShown, -75.0f);
    EXPECT_EQ(letterbox.bottomBarShown, 525.0f);
    // While the bars are hidden a draw leaves them where they are.
    letterbox.draw();
    EXPECT_EQ(letterbox.topOffset(), -150.0f);
    letterbox.toggle();
    letterbox.draw();
    // Each draw goes 40 % of the way to the target: from -150 towards -75 gives -120, and from 600
    // towards 525 gives 570.
    EXPECT_FLOAT_EQ(letterbox.topOffset(), -75 * 0.4f - 150 * 0.6f);
    EXPECT_FLOAT_EQ(letterbox.bottomOffset(), 525 * 0.4f + 600 * 0.6f);
    // 60 % of the remaining way stays after each frame.
    for (int i = 0; i < 9; ++i) letterbox.draw();
    // Ten draws so far, counting the one before the loop, leave about 0.45 pixels to go.
    EXPECT_NEAR(letterbox.topOffset(), -75 - 75 * std::pow(0.6f, 10.0f), 1e-3f);
    letterbox.toggle();
    int frames = 0;
    // Compared exactly on purpose: easing alone only nears the hidden position, and the bars have
    // to land on it. The limit of 1000 keeps a failure from looping forever.
    while ((letterbox.topOffset() != -150.0f || letterbox.bottomOffset() != 600.0f) && frames < 1000) {
        letterbox.draw();
        ++frames;
    }
    EXPECT_LT(frames, 1000);  // they do come to rest exactly
    EXPECT_GT(frames, 10);
}

TEST(CreditsScroll, WithoutAnImageTheScrollEndsAtOnce) {
    CreditsScroll credits(nullptr, 800, 600);
    EXPECT_EQ(credits.scale, 0.0f);
    credits.start();
    // One frame at 90 pixels a second is only 11.25 pixels, far less than the screen's height, so
    // it is the absent image that ends the scroll here.
    credits.draw(frame);
    EXPECT_FALSE(credits.on);
    EXPECT_EQ(credits.creditsSpeed, 90.0f);
}

}  // namespace
