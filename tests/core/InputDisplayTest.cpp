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

TEST_F(KeyboardInput, AKeyPressedAndReleasedBetweenStepsIsNeverSeen) {
    InputManager* input = InputManager::getInstance();
    key('Q', true);
    key('Q', false);
    step();
    EXPECT_FALSE(input->isDown(3));
    EXPECT_FALSE(input->wasPressed(3));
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
