// The developer console driven by real keys from the X server (xdotool), as a player's
// keyboard sends them to the game window of the cemetery, with debugging allowed. Every key is a
// quick tap, pressed and released at once between two main-loop passes: as a tap on a slow frame,
// both arrive before the next update looks at the keys.
#include <gtest/gtest.h>

#include <string>

#include "core/Application.h"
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
    EXPECT_EQ(console.lines[0], "O") << "Backspace erases the last character";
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

}  // namespace
