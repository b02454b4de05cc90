// The cemetery's intro waits under its title for Enter; a level changed from the developer
// console in that moment takes the player to the village as the story's doors do: the title
// goes with the cemetery, and the village is played, with the gameplay camera behind the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/World.h"
#include "graphics/camera/CameraSystem.h"
#include "playthrough/WholeGame.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

class LevelChangeDuringTheTitle : public WholeGame {};

}  // namespace

TEST_F(LevelChangeDuringTheTitle, TheTitleGoesWithTheCemeteryAndTheVillageIsPlayed) {
    // 640 x 480, English subtitles, debugging allowed (the console); then Start.
    ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Tab Tab Tab Tab Down Return"));
    ASSERT_TRUE(passUntil([&] { return currentLevelIs("cementerio"); }, 100)) << "the cemetery loads";
    ASSERT_TRUE(focusGameWindow());
    ASSERT_TRUE(passUntil([&] { return cameras().getTitleLogo().logoAlpha == 255; }, 100)) << "the title comes up";
    ASSERT_TRUE(titleOnScreen(frame())) << "the title's name is on the screen";

    ASSERT_TRUE(typeConsoleLine("lh:loadScene(\"aldea\")"));
    ASSERT_TRUE(passUntil([&] { return currentLevelIs("aldea"); }, 100)) << "the village loads";
    ASSERT_TRUE(passUntil([&] { return cameras().getFadeAlpha() == 0.0f; }, 100)) << "the village fades in";
    // The title fades out with the cemetery (a step each frame).
    EXPECT_TRUE(passUntil([&] { return cameras().getTitleLogo().logoAlpha == 0; }, 30)) << "the title goes";
    EXPECT_FALSE(titleOnScreen(frame())) << "no title over the village";

    // The village is played: the gameplay camera shows it behind the player, who walks down the
    // street as the mouse steers.
    EXPECT_EQ(cameras().getActiveCamera(), cameras().getGameplayCamera());
    EXPECT_FALSE(cameras().isRailCameraActive());
    ASSERT_TRUE(learnTheMouseTurn()) << "the mouse turns the camera";
    const btVector3 start = playerPosition();
    ASSERT_TRUE(walk({{start.x(), 1, start.z() - 6}}, nullptr, 200)) << "the walk down the street";
    EXPECT_EQ(cameras().getActiveCamera(), cameras().getGameplayCamera());
    EXPECT_FALSE(titleOnScreen(frame()));
}
