// The developer console driven by real keys from the X server (xdotool), as a player's
// keyboard sends them to the game window of the cemetery, with debugging allowed. Every key is a
// quick tap, pressed and released at once between two main-loop passes: as a tap on a slow frame,
// both arrive before the next update looks at the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/debug/DeveloperConsole.h"
#include "core/script/LuaManager.h"
#include "platform/clock/Clock.h"
#include "support/GameFrames.h"
#include "support/XWindows.h"

namespace {

class ConsoleKeys : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        platform::clock::setProcessClockSource([this] { return long(now); });
        application.debug = 1;
        ASSERT_TRUE(start("cementerio"));
        ASSERT_TRUE(DebugFlags::getInstance().debugAllowed);
        ASSERT_TRUE(focusGameWindow()) << "the game window did not take the keyboard";
    }
    void TearDown() override {
        platform::clock::setProcessClockSource({});
        GameFrames::TearDown();
    }
    // Each key tapped while the game waits, then one pass.
    void tap(const std::string& keys) {
        for (size_t start = 0; start < keys.size();) {
            size_t end = keys.find(' ', start);
            if (end == std::string::npos) end = keys.size();
            tapKeys(keys.substr(start, end - start));
            pass();
            start = end + 1;
        }
    }
};

TEST_F(ConsoleKeys, BackslashOpensTheConsoleReturnRunsTheTypedLineAndBackslashClosesIt) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    ASSERT_FALSE(console.open);
    tap("backslash");
    ASSERT_TRUE(console.open) << "the backslash key opens the console";
    EXPECT_EQ(console.lines[0], "") << "the backslash itself is not typed";

    tap("t a p p e d equal 4 2");
    EXPECT_EQ(console.lines[0], "tapped=42");
    tap("Return");
    EXPECT_EQ(console.lines[0], "OK");
    EXPECT_EQ(console.lines[1], "tapped=42");
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(tapped == 42)"));

    tap("BackSpace");
    EXPECT_EQ(console.lines[0], "") << "Backspace right after the answer leaves an empty line";
    tap("o k");
    tap("BackSpace");
    EXPECT_EQ(console.lines[0], "o") << "Backspace erases the last character";
    tap("backslash");
    EXPECT_FALSE(console.open) << "the backslash key closes it again";
    EXPECT_EQ(console.lines[0], "");
}

// On a slow frame a whole burst of typing arrives before the next update: every character of it
// reaches the edit line in order, also when the burst ends with Return or Backspace.
TEST_F(ConsoleKeys, EveryCharacterTypedBetweenTwoUpdatesReachesTheEditLineInOrder) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    tap("backslash");
    ASSERT_TRUE(console.open);
    const struct {
        const char* text;
        const char* keysAfter;  // tapped right after the text, before the same update
        const char* line0;
        const char* line1;  // null: not looked at
    } bursts[] = {
        {"level('aldea')", "", "level('aldea')", nullptr},
        {"typed = 7", "Return", "OK", "typed = 7"},
        {"abc", "BackSpace", "ab", "typed = 7"},
    };
    for (const auto& burst : bursts) {
        tap("alt");
        ASSERT_EQ(console.lines[0], "");
        typeText(burst.text);
        if (*burst.keysAfter) tapKeys(burst.keysAfter);
        pass();
        EXPECT_EQ(console.lines[0], burst.line0) << burst.text;
        if (burst.line1) {
            EXPECT_EQ(console.lines[1], burst.line1) << burst.text;
        }
    }
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(typed == 7)"));
}

// The keys and the characters typed between two updates are taken in the order they came: Return
// runs exactly what was typed before it and what follows starts a new line in place of the
// answer (as after Backspace there), Backspace, Alt and the backslash act where they were pressed,
// and a character typed
// after Up edits the recalled line.
TEST_F(ConsoleKeys, TheKeysAndCharactersOfOneUpdateAreTakenInTheOrderTheyCame) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    tap("backslash");
    ASSERT_TRUE(console.open);
    struct Step {
        bool keys;  // xdotool key names; otherwise text to type
        const char* what;
    };
    const struct {
        std::vector<Step> steps;  // all before one update, after Alt has emptied the edit line
        const char* line0;
        const char* line1;  // null: not looked at
        bool open;
    } bursts[] = {
        {{{false, "ran = 1"}, {true, "Return"}, {false, "abc"}}, "abc", "ran = 1", true},
        {{{false, "ab"}, {true, "BackSpace"}, {false, "c"}}, "ac", "ran = 1", true},
        {{{false, "xyz"}, {true, "alt"}, {false, "q"}}, "q", "ran = 1", true},
        {{{true, "Up"}, {false, "0"}}, "ran = 10", "ran = 1", true},
        {{{true, "Up"}, {false, "0"}, {true, "Return"}, {false, "n"}}, "n", "ran = 10", true},
        // The backslash types no backslash; what follows it goes where the console then is.
        {{{false, "gone"}, {true, "backslash"}, {false, "w = 3"}}, "", nullptr, false},
        {{{true, "backslash"}, {false, "w = 3"}}, "w = 3", nullptr, true},
        // Backspace right after the answer leaves an empty line for what is typed next.
        {{{false, "b = 2"}, {true, "Return"}, {true, "BackSpace"}, {false, "c = b + 1"}, {true, "Return"}},
         "OK", "c = b + 1", true},
    };
    for (const auto& burst : bursts) {
        if (console.open) {
            tap("alt");
        } else {
            // Past the repeat guard of the backslash that closed it.
            for (int i = 0; i < 3; ++i) pass();
        }
        ASSERT_EQ(console.lines[0], "");
        std::string described;
        for (const Step& step : burst.steps) {
            if (step.keys) tapKeys(step.what);
            else typeText(step.what);
            described += std::string(step.keys ? " <" : " ") + step.what + (step.keys ? ">" : "");
        }
        pass();
        EXPECT_EQ(console.open, burst.open) << described;
        EXPECT_EQ(console.lines[0], burst.line0) << described;
        if (burst.line1) {
            EXPECT_EQ(console.lines[1], burst.line1) << described;
        }
    }
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(ran == 10 and c == 3)"));
}

// Return held down acts again each time its repeat guard lets it, as after a level change that
// outlasted the guard; what it finds then is the answer to the line it ran, which is no line of
// the player's and runs nothing.
TEST_F(ConsoleKeys, AReturnHeldOnNeverRunsTheAnswer) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    World& world = *World::getInstance();
    tap("backslash");
    ASSERT_TRUE(console.open);
    const struct {
        const char* line;
        const char* level;  // the level loaded once the line has run
    } lines[] = {
        {"held = 1", "cementerio"},
        {"level('aldea')", "aldea"},
    };
    std::vector<std::string> ran;
    for (const auto& held : lines) {
        tap("alt");
        typeText(held.line);
        pass();
        ASSERT_EQ(console.lines[0], held.line);
        testing::internal::CaptureStderr();
        holdKey("Return");
        // Each pass is 100 ms of the process clock: the guard lets the held key act again twice.
        for (int i = 0; i < 6; ++i) pass();
        releaseKey("Return");
        pass();
        const std::string errors = testing::internal::GetCapturedStderr();
        ran.insert(ran.begin(), held.line);
        EXPECT_EQ(errors.find("Console line"), std::string::npos) << held.line << ": " << errors;
        EXPECT_EQ(console.lines[0], "OK") << held.line;
        for (size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(console.lines[i + 1], ran[i]) << held.line;
        EXPECT_EQ(world.levelName, held.level);
        EXPECT_FALSE(world.levelChangeRequested) << held.line;
    }
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(held == 1)"));
}

}  // namespace
