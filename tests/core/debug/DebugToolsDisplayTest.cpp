// The debug keys and the developer console, driven as a player drives them: keys and typed text
// into the game window of the cemetery, with debugging allowed from the launcher, and the main
// loop's passes on a clock the test moves (the key-repeat guard reads the same clock).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/debug/DeveloperConsole.h"
#include "core/script/LuaManager.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Effect.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "support/GameFrames.h"

namespace window = platform::window;
namespace key = platform::window::key;

namespace {

class DebugTools : public GameFrames {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        platform::clock::setProcessClockSource([this] { return long(now); });
        application.debug = 1;
        ASSERT_TRUE(start("cementerio"));
        ASSERT_TRUE(DebugFlags::getInstance().debugAllowed);
    }
    void TearDown() override {
        platform::clock::setProcessClockSource({});
        GameFrames::TearDown();
    }
    // A key pressed, held for one pass (100 ms, six updates) and released; the next press of
    // the same key comes over 250 ms later, past the repeat guard.
    void press(int vk) {
        window::simulateKey(vk, true);
        pass();
        window::simulateKey(vk, false);
        pass();
        pass();
    }
    // One character per pass, as a slow typist types.
    void type(const std::string& text) {
        for (char c : text) {
            window::simulateText(std::string(1, c));
            pass();
        }
    }
    static float effectFloat(const char* name) {
        float value = 0;
        application.effect->getFloat(name, &value);
        return value;
    }
};

TEST_F(DebugTools, TheNumberKeysSwitchDrawModeAndEffectsOnlyInDebugMode) {
    DebugFlags& flags = DebugFlags::getInstance();
    press('1');
    press('3');
    EXPECT_EQ(flags.drawMode, 0) << "debug mode is off at the start";
    EXPECT_TRUE(flags.postFxOn);

    press(key::Tab);
    ASSERT_TRUE(flags.debugMode);
    // Held over three passes (300 ms of updates): counted at once and again after 250 ms.
    window::simulateKey('1', true);
    pass();
    EXPECT_EQ(flags.drawMode, 1);
    pass();
    pass();
    EXPECT_EQ(flags.drawMode, 1) << "not again within 250 ms";
    pass();
    EXPECT_EQ(flags.drawMode, 2);
    window::simulateKey('1', false);
    pass();
    pass();
    press('1');
    press('1');
    EXPECT_EQ(flags.drawMode, 0) << "four presses come back to the deferred mode";

    const struct {
        int vk;
        bool DebugFlags::*flag;
    } switches[] = {{'3', &DebugFlags::postFxOn}, {'4', &DebugFlags::lightsOn},
                    {'5', &DebugFlags::particlesOn}, {'6', &DebugFlags::automatDebugDraw}};
    for (const auto& s : switches) {
        const bool before = flags.*s.flag;
        press(s.vk);
        EXPECT_EQ(flags.*s.flag, !before) << "key " << char(s.vk);
        press(s.vk);
        EXPECT_EQ(flags.*s.flag, before) << "key " << char(s.vk);
    }
    for (int expected : {1, 2, 3, 0}) {
        press('2');
        EXPECT_EQ(flags.physicsDebugMode, expected);
    }

    press(key::Tab);
    press('1');
    EXPECT_EQ(flags.drawMode, 0) << "debug mode off again";
}

TEST_F(DebugTools, TheOverlayDrawsItsTextOnlyInDebugMode) {
    // "DEBUG MODE" in red at the top left, "UPDATE TIMES" in cyan at the top right.
    auto count = [&](const std::vector<uint32_t>& pixels, int x0, int x1, auto test) {
        int n = 0;
        for (int y = 0; y < H / 10; ++y)
            for (int x = x0; x < x1; ++x) n += test(pixels[size_t(y) * W + size_t(x)]);
        return n;
    };
    auto reddish = [](uint32_t p) { return channel(p, 16) > 80 && channel(p, 16) > 2 * channel(p, 8) + 20; };
    auto cyanish = [](uint32_t p) { return channel(p, 0) > 80 && channel(p, 8) > 80 && channel(p, 16) < 60; };
    const std::vector<uint32_t> plain = frame();
    press(key::Tab);
    const std::vector<uint32_t> debug = frame();
    EXPECT_EQ(count(plain, 0, W / 3, reddish), 0);
    EXPECT_GT(count(debug, 0, W / 3, reddish), 20);
    EXPECT_EQ(count(plain, W * 3 / 4, W, cyanish), 0);
    EXPECT_GT(count(debug, W * 3 / 4, W, cyanish), 20);
    EXPECT_GT(DebugFlags::getInstance().fps, 0.0);
    EXPECT_EQ(DebugFlags::getInstance().drawnObjects, 0) << "counted afresh for every frame";
}

TEST_F(DebugTools, HoldingPLowersTheAmbientFactorButNeverToZero) {
    press(key::Tab);
    ASSERT_EQ(effectFloat("AmbientReductionFactor"), 1.0f);
    window::simulateKey('P', true);
    pass();
    EXPECT_NEAR(effectFloat("AmbientReductionFactor"), 0.9f, 1e-4f) << "six updates of 1/60 s";
    for (int i = 0; i < 12; ++i) {
        pass();
        const float value = effectFloat("AmbientReductionFactor");
        ASSERT_GT(value, 0.0f) << i;
        ASSERT_LE(value, 0.9f) << i;
    }
    EXPECT_LE(effectFloat("AmbientReductionFactor"), 0.1f);
    window::simulateKey('P', false);
    pass();
    window::simulateKey('O', true);
    const float low = effectFloat("AmbientReductionFactor");
    pass();
    EXPECT_NEAR(effectFloat("AmbientReductionFactor"), low + 0.1f, 1e-4f);
    window::simulateKey('O', false);
    pass();
}

TEST_F(DebugTools, TheConsoleRunsATypedLineAndSurvivesABadOne) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    press(key::Oem5);
    ASSERT_TRUE(console.open);
    const float worldTimeOpen = World::getInstance()->worldTime;

    type("answer = 40 + 2");
    EXPECT_EQ(console.lines[0], "answer = 40 + 2");
    press(key::Return);
    EXPECT_EQ(console.lines[0], "OK");
    EXPECT_EQ(console.lines[1], "answer = 40 + 2");
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(answer == 42)"));

    press(key::Menu);
    EXPECT_EQ(console.lines[0], "") << "Alt empties the edit line";
    type("answer = = 1");
    press(key::Return);
    EXPECT_EQ(console.lines[0], "NOT OK");
    EXPECT_EQ(console.lines[1], "answer = = 1");
    EXPECT_EQ(console.lines[2], "answer = 40 + 2") << "the emptied edit line left no result behind";
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(answer == 42)")) << "the bad line changed nothing";
    EXPECT_TRUE(application.gameRunning);

    // Up brings back older lines, one more each release; Down does nothing.
    press(key::Up);
    EXPECT_EQ(console.lines[0], "answer = = 1");
    press(key::Down);
    EXPECT_EQ(console.lines[0], "answer = = 1");
    press(key::Up);
    EXPECT_EQ(console.historyIndex, 2);
    EXPECT_EQ(console.lines[0], "answer = 40 + 2");
    press(key::Back);
    EXPECT_EQ(console.lines[0], "answer = 40 + ");
    type("7");
    EXPECT_EQ(console.historyIndex, 0);
    press(key::Return);
    EXPECT_EQ(console.lines[0], "OK");
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(answer == 47)"));

    // Backspace erases here instead of respawning; frames draw with the console open.
    EXPECT_FALSE(World::getInstance()->respawnRequested);
    EXPECT_FALSE(frame().empty());

    press(key::Oem5);
    EXPECT_FALSE(console.open);
    EXPECT_EQ(console.lines[0], "");
    EXPECT_EQ(console.lines[1], "answer = 40 + 7");
    EXPECT_GT(World::getInstance()->worldTime, worldTimeOpen);
}

// Lines typed one after the other, each at a typist's pace once the answer to the one before is
// showing: the first character replaces the answer, so each runs as typed.
TEST_F(DebugTools, EachLineTypedAfterAnAnswerRunsAsTyped) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    press(key::Oem5);
    ASSERT_TRUE(console.open);
    const struct {
        const char* line;
        const char* answer;
    } lines[] = {
        {"first = 1", "OK"},
        {"second = first + 1", "OK"},  // typed after "OK"
        {"second = = 3", "NOT OK"},
        {"third = second + 1", "OK"},  // typed after "NOT OK"
    };
    std::vector<std::string> ran;
    for (const auto& typed : lines) {
        type(std::string(1, typed.line[0]));
        EXPECT_EQ(console.lines[0], std::string(1, typed.line[0])) << "the first character of " << typed.line;
        type(typed.line + 1);
        EXPECT_EQ(console.lines[0], typed.line);
        press(key::Return);
        ran.insert(ran.begin(), typed.line);
        EXPECT_EQ(console.lines[0], typed.answer) << typed.line;
        for (size_t i = 0; i < ran.size() && i + 1 < size_t(DeveloperConsole::lineCount); ++i)
            EXPECT_EQ(console.lines[i + 1], ran[i]) << typed.line;
    }
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(first == 1 and second == 2 and third == 3)"));

    // Up right after an answer brings back the line just run, to edit and run again.
    press(key::Up);
    EXPECT_EQ(console.lines[0], "third = second + 1");
    type("0");
    press(key::Return);
    EXPECT_EQ(console.lines[1], "third = second + 10");
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(third == 12)"));
    press(key::Oem5);
    EXPECT_FALSE(console.open);
}

// Backspace or Alt right after an answer leaves an empty line, not what is left of the answer,
// so the next line typed runs as typed.
TEST_F(DebugTools, AnEditingKeyRightAfterAnAnswerLeavesAnEmptyLine) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    press(key::Oem5);
    ASSERT_TRUE(console.open);
    const struct {
        const char* line;
        const char* answer;
        int editingKey;
    } cases[] = {
        {"a = 1", "OK", key::Back},
        {"a = = 1", "NOT OK", key::Back},
        {"a = 2", "OK", key::Menu},
        {"a = = 2", "NOT OK", key::Menu},
    };
    int typedAfter = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + ", then key " + std::to_string(c.editingKey));
        type(c.line);
        press(key::Return);
        ASSERT_EQ(console.lines[0], c.answer);
        press(c.editingKey);
        EXPECT_EQ(console.lines[0], "");
        // A second Backspace on the empty line changes nothing.
        press(key::Back);
        EXPECT_EQ(console.lines[0], "");
        ++typedAfter;
        const std::string line = "after = " + std::to_string(typedAfter);
        type(line);
        EXPECT_EQ(console.lines[0], line);
        press(key::Return);
        EXPECT_EQ(console.lines[0], "OK") << console.lines[1];
        EXPECT_EQ(console.lines[1], line);
        EXPECT_TRUE(LuaManager::getInstance()->runString(("assert(after == " + std::to_string(typedAfter) + ")").c_str()));
    }
    // Backspace still erases one letter of a line being typed.
    type("abc");
    press(key::Back);
    EXPECT_EQ(console.lines[0], "ab");
    press(key::Oem5);
    EXPECT_FALSE(console.open);
}

// A line that would never end is stopped by the script host: the console says "NOT OK", the
// debug output names the line, and the game runs on.
TEST_F(DebugTools, ALineThatNeverEndsIsStoppedAndTheGameGoesOn) {
    DeveloperConsole& console = DeveloperConsole::getInstance();
    press(key::Oem5);
    ASSERT_TRUE(console.open);
    type("while 1 do end");
    testing::internal::CaptureStderr();
    press(key::Return);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console.lines[0], "NOT OK");
    EXPECT_EQ(report.rfind("Console line \"while 1 do end\" failed: ", 0), 0u) << report;
    EXPECT_NE(report.find("stopped after"), std::string::npos) << report;
    press(key::Menu);
    type("x=1");
    press(key::Return);
    EXPECT_EQ(console.lines[0], "OK");
    press(key::Oem5);
    EXPECT_FALSE(console.open);
    EXPECT_TRUE(application.gameRunning);
}

}  // namespace
