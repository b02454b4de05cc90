// The gameplay camera turned by real pointer moves from the X server (xdotool) in the game
// window, as a player meets the levels started without debugging: the camera follows the mouse
// from the start, in the cemetery too, where no intro sequence holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraController3rd.h"
#include "graphics/camera/CameraSystem.h"
#include "support/GameFrames.h"
#include "support/XWindows.h"

namespace {

class MouseLook : public GameFrames, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameFrames::SetUp();
        application.debug = 0;
        // The level as it is played once its story's opening is over: its triggers, which start
        // the intro, stay off.
        DebugFlags::getInstance().triggersOn = false;
        ASSERT_TRUE(start(GetParam()));
        ASSERT_FALSE(DebugFlags::getInstance().debugAllowed);
        ASSERT_TRUE(focusGameWindow()) << "the game window did not take the focus";
    }
    CameraController3rd* controller() {
        Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera());
        return camera ? dynamic_cast<CameraController3rd*>(camera->controller) : nullptr;
    }
};

TEST_P(MouseLook, PointerMovesToTheRightTurnTheViewToTheRight) {
    CameraController3rd* camera = controller();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(CameraSystem::getInstance().getActiveCamera(), CameraSystem::getInstance().getGameplayCamera());
    const Vector4 before = camera->horizontalDir;
    const std::vector<uint32_t> first = frame();
    // Thirty moves of 20 pixels, each seen by the next update: 20 x 0.1 / 60 radians apiece.
    for (int i = 0; i < 30; ++i) {
        movePointerBy(20, 0);
        pass();
    }
    const Vector4 after = camera->horizontalDir;
    // Seen from above, a turn to the right is clockwise: the cross product points down.
    const float turn = std::atan2(-(before.z * after.x - before.x * after.z), before.x * after.x + before.z * after.z);
    EXPECT_NEAR(turn, 30 * 20 * 0.1f / 60, 0.05f);

    const std::vector<uint32_t> last = frame();
    ASSERT_EQ(first.size(), last.size());
    size_t changed = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        int difference = 0;
        for (int shift : {0, 8, 16}) difference += std::abs(channel(first[i], shift) - channel(last[i], shift));
        changed += difference > 24;
    }
    EXPECT_GT(changed, first.size() / 20) << "the picture turned with the view";
}

INSTANTIATE_TEST_SUITE_P(Levels, MouseLook, ::testing::Values("cementerio", "patio"));

}  // namespace
