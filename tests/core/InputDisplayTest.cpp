#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/input/InputManager.h"
#include "platform/clock/Clock.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "support/GameWindow.h"

namespace window = platform::window;
namespace key = platform::window::key;

namespace {

// A game window whose messages reach the game's window procedure, as in the main loop.
class KeyboardInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openGameWindow());
    }
    void TearDown() override { application.releaseGraphics(); }

    void key(int vk, bool down) { window::simulateKey(vk, down); }
    // Delivers the waiting messages, then runs one fixed step of input.
    void step() {
        window::Message message;
        while (window::peekMessage(message)) {
            window::translateMessage(message);
            window::dispatchMessage(message);
        }
        InputManager::getInstance()->update(1 / 60.0f);
    }
};

TEST_F(KeyboardInput, KeysDriveTheirActions) {
    InputManager* input = InputManager::getInstance();
    struct Binding {
        int vk;
        std::vector<int> actions;
    } bindings[] = {{'Q', {3}},  {key::Space, {4, 9}}, {'E', {6}},  {'C', {7}},  {'W', {10}},
                    {'S', {11}}, {'A', {12}},          {'D', {13}}, {key::Shift, {14}},
                    {key::Menu, {18}}, {'F', {19, 31}}, {'Z', {21}}, {'T', {22}}};
    for (const Binding& b : bindings) {
        key(b.vk, true);
        step();
        for (int action = 0; action < InputManager::actionCount; ++action) {
            const bool expected = std::find(b.actions.begin(), b.actions.end(), action) != b.actions.end();
            EXPECT_EQ(input->isDown(action), expected) << "key " << b.vk << " action " << action;
        }
        EXPECT_TRUE(input->isKeyDown(b.vk));
        key(b.vk, false);
        step();
        EXPECT_FALSE(input->isKeyDown(b.vk));
    }
}

TEST_F(KeyboardInput, OpposingKeysFavourSAndA) {
    InputManager* input = InputManager::getInstance();
    key('W', true);
    key('S', true);
    key('A', true);
    key('D', true);
    step();
    EXPECT_EQ(input->getMoveY(), -1.0f);
    EXPECT_EQ(input->getMoveX(), -1.0f);
    key('S', false);
    key('A', false);
    step();
    EXPECT_EQ(input->getMoveY(), 1.0f);
    EXPECT_EQ(input->getMoveX(), 1.0f);
    key(key::Shift, true);
    step();
    EXPECT_EQ(input->getRunAmount(), 1.0f);
    EXPECT_TRUE(input->isRunHeld());
}

// A tap shorter than a step (pressed and released between two updates, as a quick key on a
// slow frame) counts as down for exactly the next step: its actions are pressed there and
// released in the step after, and the raw key reads down through the whole step.
TEST_F(KeyboardInput, AKeyTappedBetweenStepsIsDownForExactlyTheNextStep) {
    InputManager* input = InputManager::getInstance();
    const struct {
        int vk;
        int action;
    } taps[] = {{'Q', 3}, {key::Space, 9}, {key::Shift, 14}, {key::Menu, 18}, {'T', 22}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.vk);
        key(tap.vk, true);
        key(tap.vk, false);
        step();
        EXPECT_TRUE(input->isDown(tap.action));
        EXPECT_TRUE(input->wasPressed(tap.action));
        EXPECT_TRUE(input->isKeyDown(tap.vk));
        EXPECT_TRUE(input->isKeyDown(tap.vk)) << "asked twice in one step";
        step();
        EXPECT_FALSE(input->isDown(tap.action));
        EXPECT_TRUE(input->wasReleased(tap.action));
        EXPECT_FALSE(input->isKeyDown(tap.vk));
        step();
        EXPECT_FALSE(input->wasReleased(tap.action));
    }
    // The same for a click of the left button.
    window::simulateMouseButton(1, true);
    window::simulateMouseButton(1, false);
    step();
    EXPECT_TRUE(input->wasPressed(0));
    EXPECT_TRUE(input->wasPressed(1));
    step();
    EXPECT_TRUE(input->wasReleased(0));
}

// The console's keys are read through the repeat guard: a tap between two steps opens the
// console, and the next tap of the same key (past the guard) closes it.
TEST_F(KeyboardInput, TheRepeatGuardSeesATapOnce) {
    InputManager* input = InputManager::getInstance();
    long now = 20000;
    platform::clock::setProcessClockSource([&now] { return now; });
    key(key::Oem5, true);
    key(key::Oem5, false);
    step();
    EXPECT_TRUE(input->isKeyPressedRepeat(key::Oem5));
    EXPECT_FALSE(input->isKeyPressedRepeat(key::Oem5));
    now += 300;
    step();
    EXPECT_FALSE(input->isKeyPressedRepeat(key::Oem5)) << "one tap, seen by one step";
    platform::clock::setProcessClockSource({});
}

TEST_F(KeyboardInput, RepeatGuardReportsOncePerQuarterSecondAndOtherKeysAtOnce) {
    InputManager* input = InputManager::getInstance();
    long now = 10000;
    platform::clock::setProcessClockSource([&now] { return now; });
    key('1', true);
    key('2', true);
    step();
    // A held key: reported, then again only once more than 250 ms have passed since the last
    // report, each report starting the next wait.
    const struct {
        long at;
        bool reported;
    } held[] = {{10000, true}, {10001, false}, {10250, false}, {10251, true}, {10400, false},
                {10501, false}, {10502, true}, {11000, true}, {11250, false}};
    for (const auto& c : held) {
        now = c.at;
        EXPECT_EQ(input->isKeyPressedRepeat('1'), c.reported) << "at " << c.at;
    }
    now = 11300;
    EXPECT_TRUE(input->isKeyPressedRepeat('2'));  // another key is accepted at once
    EXPECT_TRUE(input->isKeyPressedRepeat('1'));  // and alternating reports each press
    EXPECT_FALSE(input->isKeyPressedRepeat('1'));
    key('3', false);
    EXPECT_FALSE(input->isKeyPressedRepeat('3'));  // not down
    platform::clock::setProcessClockSource({});
}

TEST_F(KeyboardInput, TypedCharactersReachTheGameWindow) {
    window::simulateText("a\xc3\xb3");
    window::Message message;
    std::vector<int> chars;
    for (int i = 0; i < 20; ++i) {
        while (window::peekMessage(message))
            if (message.message == window::MsgChar) chars.push_back(static_cast<int>(message.wParam));
        if (chars.size() >= 2) break;
    }
    EXPECT_EQ(chars, (std::vector<int>{'a', 0xF3}));
}

}  // namespace
