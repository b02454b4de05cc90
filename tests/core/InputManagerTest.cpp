/*
 * Feeds window messages and a virtual controller to the shared InputManager and checks the
 * actions, stick values and press and release edges that come out. Messages only record what
 * happened; the next update turns it into the state that the queries read, so each check follows
 * an update. Buttons left down stay down for whatever runs next in the same process.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/WindowProcedure.h"
#include "core/debug/DebugFlags.h"
#include "core/input/InputManager.h"
#include "platform/pad/Pad.h"
#include "platform/window/Window.h"

namespace window = platform::window;
namespace pad = platform::pad;

namespace {

void message(unsigned id, window::WParam wParam = 0) { windowProcedure(nullptr, id, wParam, 0); }

struct StickCase {
    int x, y, deadZone;
    // The raw travel left beyond the dead zone: 32767 - 7849 = 24918 for the left stick and 32767
    // - 8689 = 24078 for the right.
    float divisor;
    float expectedX, expectedY, expectedAmount;
};

// The dead zone is taken from the length of the deflection, not from each axis. For (7000, 3000)
// the length is about 7616, under 7849, so all results are zero. For (20308, 0) it is (20308 -
// 7849) / 24918 = 0.5. On the full diagonal the amount is 1 and each axis gets 0.7071 of it.
TEST(InputManager, StickDeadZonesAndFullDeflection) {
    const StickCase cases[] = {
        {0, 0, 7849, 24918, 0, 0, 0},             // centred: no NaN from the zero length
        {7849, 0, 7849, 24918, 0, 0, 0},          // on the left dead zone's edge
        {7000, 3000, 7849, 24918, 0, 0, 0},       // inside it, diagonally
        {32767, 0, 7849, 24918, 1, 0, 1},         // full deflection on x
        {0, -32768, 7849, 24918, 0, -1, 1},       // full deflection down, clamped to 32767
        {8689, 0, 8689, 24078, 0, 0, 0},          // right stick's dead-zone edge
        {0, 32767, 8689, 24078, 0, 1, 1},         // right stick full up
        {20308, 0, 7849, 24918, 0.5f, 0, 0.5f},   // half way beyond the dead zone
        {23170, 23170, 7849, 24918, 0.7071f, 0.7071f, 1},  // full diagonal
    };
    for (const StickCase& c : cases) {
        // -9 is no possible result, so an output that the call leaves unwritten fails the check.
        float x = -9, y = -9, amount = -9;
        InputManager::stickFromRaw(c.x, c.y, c.deadZone, c.divisor, x, y, amount);
        EXPECT_NEAR(x, c.expectedX, 2e-3) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.expectedY, 2e-3) << c.x << "," << c.y;
        EXPECT_NEAR(amount, c.expectedAmount, 2e-3) << c.x << "," << c.y;
    }
}

TEST(InputManager, MouseButtonsDriveTheirActionsAndPressesLastOneStep) {
    InputManager* input = InputManager::getInstance();
    message(window::MsgLButtonDown);
    input->update(1 / 60.0f);
    EXPECT_TRUE(input->isDown(0));
    EXPECT_TRUE(input->isDown(1));
    EXPECT_TRUE(input->wasPressed(0));
    EXPECT_FALSE(input->isDown(2));
    input->update(1 / 60.0f);  // a second step in the same pass sees the button as held
    EXPECT_TRUE(input->isDown(0));
    EXPECT_FALSE(input->wasPressed(0));
    message(window::MsgLButtonUp);
    message(window::MsgRButtonDown);
    input->update(1 / 60.0f);
    EXPECT_TRUE(input->wasReleased(0));
    EXPECT_TRUE(input->isUp(1));
    EXPECT_TRUE(input->isDown(2));
    // The release, like the press, is reported by one step only.
    input->update(1 / 60.0f);
    EXPECT_FALSE(input->wasReleased(0));
}

TEST(InputManager, ButtonsHeldWhenTheFocusGoesAreReleased) {
    InputManager* input = InputManager::getInstance();
    message(window::MsgSetFocus);
    message(window::MsgLButtonDown);
    message(window::MsgRButtonDown);
    input->update(1 / 60.0f);
    ASSERT_TRUE(input->isDown(0));
    // No button-up message will arrive after this, so losing the focus has to release both buttons
    // itself, or they would stay down.
    message(window::MsgKillFocus);  // the button-up goes to another window
    input->update(1 / 60.0f);
    EXPECT_FALSE(input->isDown(0));
    EXPECT_FALSE(input->isDown(2));
}

TEST(InputManager, WheelNotchReachesOnlyTheFirstStep) {
    InputManager* input = InputManager::getInstance();
    // The notch sits in the upper 16 bits of wParam. The cast to uint16_t keeps a negative turn
    // within them: -240 becomes 65296, where a plain sign extension would fill the higher bits
    // too.
    message(window::MsgMouseWheel, static_cast<window::WParam>(static_cast<uint16_t>(120)) << 16);
    input->update(1 / 60.0f);
    EXPECT_TRUE(input->isDown(16));
    EXPECT_FALSE(input->isDown(17));
    // The first update uses the notch up, so one turn of the wheel cannot act twice when several
    // steps run in one pass.
    input->update(1 / 60.0f);
    EXPECT_FALSE(input->isDown(16));
    message(window::MsgMouseWheel, static_cast<window::WParam>(static_cast<uint16_t>(-240)) << 16);
    input->update(1 / 60.0f);
    EXPECT_TRUE(input->isDown(17));
}

// The wheel's trace line is for developers: only with debugging allowed does it reach the
// output; the notch reaches the game either way.
TEST(InputManager, TheWheelIsTracedOnlyWhereDebuggingIsAllowed) {
    InputManager* input = InputManager::getInstance();
    DebugFlags& flags = DebugFlags::getInstance();
    for (bool allowed : {false, true}) {
        flags.debugAllowed = allowed;
        // Only the message is captured, since the trace line is written while it is handled and
        // not in the update.
        testing::internal::CaptureStderr();
        message(window::MsgMouseWheel, static_cast<window::WParam>(static_cast<uint16_t>(120)) << 16);
        const std::string output = testing::internal::GetCapturedStderr();
        input->update(1 / 60.0f);
        EXPECT_TRUE(input->isDown(16)) << allowed;
        EXPECT_EQ(output, allowed ? "current_mouse_wheel = 120\n" : "") << allowed;
    }
    // The flags are shared, so debugging is switched off again for later tests.
    flags.debugAllowed = false;
}

TEST(InputManager, UnboundActionsAndOutOfRangeNumbersAreNeverDown) {
    InputManager* input = InputManager::getInstance();
    message(window::MsgLButtonDown);
    message(window::MsgRButtonDown);
    input->update(1 / 60.0f);
    // Both mouse buttons are held, so there is live input that a wrong lookup could pick up. -1
    // and 32 lie just outside the action numbers 0 to 31.
    for (int action : {5, 8, 15, 20, -1, 32, 100}) {
        EXPECT_FALSE(input->isDown(action)) << action;
        EXPECT_FALSE(input->wasPressed(action)) << action;
    }
}

// Gives each test a controller of its own. Where none can be made, the skip in SetUp keeps the
// test body from running, but TearDown still runs, so detaching also happens with nothing
// attached.
class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pad::attachVirtualPad()) GTEST_SKIP() << "no virtual controller support";
    }
    void TearDown() override { pad::detachVirtualPad(); }
};

TEST_F(VirtualPad, ButtonsAndTriggersDriveTheirActions) {
    InputManager* input = InputManager::getInstance();
    // Checked before any update, so the connection is noticed without one.
    ASSERT_TRUE(input->isGamepadConnected());
    struct Binding {
        pad::Button button;
        std::vector<int> actions;
    } bindings[] = {
        {pad::ButtonA, {4, 14}},       {pad::ButtonB, {7, 31}},          {pad::ButtonX, {1}},
        {pad::ButtonY, {3}},           {pad::ButtonLeftShoulder, {6}},   {pad::ButtonRightShoulder, {9}},
        {pad::ButtonLeftThumb, {23}},  {pad::ButtonRightThumb, {24}},    {pad::ButtonDpadUp, {25}},
        {pad::ButtonDpadDown, {26}},   {pad::ButtonDpadLeft, {27}},      {pad::ButtonDpadRight, {28}},
        {pad::ButtonStart, {29}},      {pad::ButtonBack, {30}},
    };
    for (const Binding& b : bindings) {
        pad::setVirtualButton(b.button, true);
        input->update(1 / 60.0f);
        // Every action is compared, not just the expected ones, so a button that also drives a
        // wrong action fails. This needs no other input held: a mouse button still down would set
        // actions of its own.
        for (int action = 0; action < InputManager::actionCount; ++action) {
            const bool expected = std::find(b.actions.begin(), b.actions.end(), action) != b.actions.end();
            EXPECT_EQ(input->isDown(action), expected) << "button " << b.button << " action " << action;
        }
        // No update is needed here, because the next one sees this release together with the
        // following press.
        pad::setVirtualButton(b.button, false);
    }
    pad::setVirtualAxis(pad::Axis::RightTrigger, 255);
    pad::setVirtualAxis(pad::Axis::LeftTrigger, 128);
    input->update(1 / 60.0f);
    EXPECT_TRUE(input->isDown(0));
    EXPECT_TRUE(input->isDown(2));
    // The right trigger drives action 0 alone, while the left mouse button drives both 0 and 1.
    EXPECT_FALSE(input->isDown(1));
}

TEST_F(VirtualPad, SticksPointUpAndRespectTheirDeadZones) {
    InputManager* input = InputManager::getInstance();
    // With x at zero the whole length comes from y, so the expected values are exact fractions of
    // the travel.
    pad::setVirtualAxis(pad::Axis::LeftX, 0);
    pad::setVirtualAxis(pad::Axis::LeftY, 32767);  // pushed up
    pad::setVirtualAxis(pad::Axis::RightX, 5000);  // inside the right dead zone
    input->update(1 / 60.0f);
    EXPECT_NEAR(input->leftStickY, 1.0f, 1e-3);
    EXPECT_NEAR(input->leftStickX, 0.0f, 1e-3);
    EXPECT_NEAR(input->getMoveY(), 1.0f, 1e-3);
    EXPECT_NEAR(input->getRunAmount(), 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(input->rightStickAmount, 0.0f);
    // Down is negative: (20308 - 7849) / 24918 is 0.5, and the sign comes from the direction.
    pad::setVirtualAxis(pad::Axis::LeftY, -20308);
    input->update(1 / 60.0f);
    EXPECT_NEAR(input->leftStickY, -0.5f, 2e-3);
}

// Needs a machine with no controller plugged in and no movement key held, as keys feed getMoveX
// and getRunAmount too.
TEST(InputManager, WithoutAPadTheSticksReadZero) {
    InputManager* input = InputManager::getInstance();
    input->update(1 / 60.0f);
    EXPECT_FALSE(input->isGamepadConnected());
    EXPECT_EQ(input->leftStickX, 0.0f);
    EXPECT_EQ(input->rightStickAmount, 0.0f);
    EXPECT_EQ(input->getMoveX(), 0.0f);
    EXPECT_EQ(input->getRunAmount(), 0.0f);
}

}  // namespace
