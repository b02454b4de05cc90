// The script methods that reach the camera system: queueing rails, subtitles and the gameplay
// camera's distance.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/debug/DebugFlags.h"
#include "core/script/LuaManager.h"
#include "graphics/camera/CameraSystemFixture.h"

namespace {

using CameraScriptMethods = CameraSystemFixture;

TEST_F(CameraScriptMethods, QueueSubtitleAndDistance) {
    LuaManager* lua = LuaManager::getInstance();
    ASSERT_TRUE(lua->runString("local h = luaMgr() h:addCamToQueue(7) h:addCamToQueue(8)"));
    EXPECT_EQ(system.getCurrentRailId(), 7);

    application.subtitles = 1;
    ASSERT_TRUE(lua->runString("local h = luaMgr() h:enableSub('st4', 10)"));
    EXPECT_EQ(system.getSubtitles().currentSubtitle, "st4");
    EXPECT_EQ(system.getSubtitles().subtitleSeconds, 10.0f);
    application.subtitles = 0;

    auto* controller = static_cast<CameraController3rd*>(CameraSystem::getCamera(gameplay)->controller);
    ASSERT_TRUE(lua->runString("local h = luaMgr() h:setCamDist(5)"));
    EXPECT_EQ(controller->distanceTarget, 5.0f);
    ASSERT_TRUE(lua->runString("local h = luaMgr() h:setCamDist(-1)"));
    EXPECT_EQ(controller->distanceTarget, 1.8f);
    // Without a gameplay camera the distance has nowhere to go.
    system.setGameplayCamera(nullptr);
    EXPECT_TRUE(lua->runString("local h = luaMgr() h:setCamDist(3)"));
}

// The console shortcut tdc() and the method it calls: to the free debug camera, starting at the
// gameplay camera's pose, and back.
TEST_F(CameraScriptMethods, TdcTogglesTheDebugCameraFromTheGameplayPose) {
    LuaManager* lua = LuaManager::getInstance();
    Camera* gameplayView = CameraSystem::getCamera(gameplay);
    ASSERT_TRUE(lua->runString("tdc()")) << lua->lastError;
    EXPECT_EQ(system.getActiveCamera(), debug);
    EXPECT_TRUE(system.isDebugCameraActive());
    EXPECT_TRUE(DebugFlags::getInstance().playerLocked);
    Camera* debugView = CameraSystem::getCamera(debug);
    EXPECT_NEAR(debugView->eye.x, gameplayView->eye.x, 1e-5f);
    EXPECT_NEAR(debugView->eye.y, gameplayView->eye.y, 1e-5f);
    EXPECT_NEAR(debugView->eye.z, gameplayView->eye.z, 1e-5f);
    ASSERT_TRUE(lua->runString("local h = luaMgr() h:tdc()")) << lua->lastError;
    EXPECT_EQ(system.getActiveCamera(), gameplay);
    EXPECT_FALSE(DebugFlags::getInstance().playerLocked);
}

}  // namespace
