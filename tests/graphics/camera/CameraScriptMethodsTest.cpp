// The script methods that reach the camera system: queueing rails, subtitles and the gameplay
// camera's distance.
#include <gtest/gtest.h>

#include "core/Application.h"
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

}  // namespace
