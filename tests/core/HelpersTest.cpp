/*
 * Checks the small helpers for debug output, number text, debug switches and random numbers,
 * mostly at their limits. The random tests seed the platform generator first, so their draws
 * repeat from run to run. DebugFlags is a shared object, so its starting values are checked before
 * anything is switched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/DebugOutput.h"
#include "core/NumberText.h"
#include "core/RandomNumbers.h"
#include "platform/clock/Clock.h"
#include "core/debug/DebugFlags.h"
#include "platform/window/Window.h"

TEST(DebugOutput, LongTextIsCutNotRejected) {
    std::string text(20000, 'x');
    ::testing::internal::CaptureStderr();
    debugPrintf("%s", text.c_str());
    const std::string written = ::testing::internal::GetCapturedStderr();
    // Of the 20000 characters 3617 are dropped, and nothing such as a line break is added to the
    // rest.
    EXPECT_EQ(written.size(), 16383u);
}

TEST(DebugOutput, FatalErrorShowsTheBoxAndExitsWithOne) {
    // The statement runs in a child process, so neither the exit nor the hook touches the other
    // tests. The hook writes the box to standard error because that is what the pattern is matched
    // against; the bracket in the caption is escaped for the same reason.
    EXPECT_EXIT(
        {
            platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
            });
            fatalError("No se ha encontrado el archivo scenes/x.xml o bien contiene errores");
        },
        ::testing::ExitedWithCode(1), "box <Error  :-\\(> <No se ha encontrado el archivo scenes/x.xml");
}

TEST(NumberText, FormatsSignedValues) {
    EXPECT_EQ(intToString(0), "0");
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // literal of its own.
    EXPECT_EQ(intToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(int64ToString(9223372036854775807LL), "9223372036854775807");
}

TEST(DebugFlags, SwitchesStartAsTheOverlayExpectsAndTogglesComeBack) {
    DebugFlags& flags = DebugFlags::getInstance();
    EXPECT_TRUE(flags.triggersOn && flags.postFxOn && flags.lightsOn && flags.particlesOn && flags.fogOn);
    EXPECT_FALSE(flags.debugMode || flags.debugAllowed || flags.playerLocked || flags.aiPaused ||
                 flags.animationPaused || flags.graphDebugDraw || flags.automatDebugDraw || flags.aiDebugDraw);
    EXPECT_EQ(flags.drawMode, 0);
    bool (DebugFlags::*toggles[])() = {&DebugFlags::toggleAIPaused,         &DebugFlags::toggleAnimationPaused,
                                       &DebugFlags::toggleAIDebugDraw,      &DebugFlags::toggleAutomatDebugDraw,
                                       &DebugFlags::toggleGraphDebugDraw,   &DebugFlags::toggleTriggers};
    // Each toggle runs twice, so the two results must differ and every switch ends where it began,
    // as the checks after the loop rely on.
    for (auto toggle : toggles) {
        const bool first = (flags.*toggle)();
        const bool second = (flags.*toggle)();
        EXPECT_NE(first, second);
    }
    EXPECT_TRUE(flags.triggersOn);
    EXPECT_FALSE(flags.aiPaused);
    EXPECT_TRUE(flags.setDebugMode(true));
    EXPECT_TRUE(flags.debugMode);
}

TEST(RandomNumbers, StayInRangeAndReachBothEnds) {
    EXPECT_FLOAT_EQ(randomFloat(2.5f, 2.5f), 2.5f);
    platform::clock::srand(1);
    float low = 1, high = 0;
    // With 32768 possible values from rand(), 200000 draws give each about six chances, enough to
    // meet both ends; the fixed seed keeps the outcome the same.
    for (int i = 0; i < 200000; ++i) {
        const float value = randomFloat(0, 1);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    EXPECT_EQ(low, 0.0f);   // rand() gave 0
    EXPECT_EQ(high, 1.0f);  // rand() gave 32767
    // Bounds given in the wrong order are accepted and still enclose the result.
    const float reversed = randomFloat(10, -10);
    EXPECT_GE(reversed, -10.0f);
    EXPECT_LE(reversed, 10.0f);
}

TEST(RandomNumbers, BoxPointsDrawZThenYThenX) {
    platform::clock::srand(42);
    // Declarators are evaluated from left to right, so z takes the first draw. The three ranges
    // differ, and a changed draw order would give other points for the same seed.
    const float z = randomFloat(0, 1), y = randomFloat(10, 20), x = randomFloat(-5, 5);
    platform::clock::srand(42);
    const Vector3 point = randomPointInBox(-5, 10, 0, 5, 20, 1);
    EXPECT_FLOAT_EQ(point.x, x);
    EXPECT_FLOAT_EQ(point.y, y);
    EXPECT_FLOAT_EQ(point.z, z);
}
