// Ctrl+C, SIGTERM and the close button end the program wherever it waits: in its message loops
// (the windows close and the program ends with the signal's status) and where it reads no
// messages, a message box or the effect load that repeats until the file compiles (the process
// ends at once).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/Application.h"
#include "support/GameProcess.h"
#include "support/GameWindow.h"
#include "support/TemporaryFolder.h"
#include "support/XWindows.h"

namespace {

// The game window and device as "Start" makes them, then the effect load of the renderer's
// start on a file that is not there.
int loadAMissingEffect() {
    if (chdir(DUSKWEND_RUN_DIR) != 0) return 89;
    if (!openGameWindow()) return 90;
    application.loadEffect("no/such/folder/shaders.fx");
    return 0;
}

TEST(Termination, SigtermEndsTheProgramWhileTheEffectBoxIsUp) {
    GameProcess game(loadAMissingEffect, GameOptions{{"DUSKWEND_MESSAGE_BOX"}, {}, {}});
    ASSERT_FALSE(game.waitForWindow("Error compiling FX", 20).empty()) << "the box did not show";
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.waitForExit(5), 128 + SIGTERM);
}

TEST(Termination, CtrlCEndsTheRepeatedLoadWhereNoBoxCanShow) {
    GameProcess game(loadAMissingEffect, GameOptions{{"DUSKWEND_MESSAGE_BOX=console"}, true, {}});
    ASSERT_TRUE(game.waitForErrors("[Error compiling FX] The effect file no/such/folder/shaders.fx cannot be read.", 20))
        << game.errors();
    game.sendSignal(SIGINT);
    EXPECT_EQ(game.waitForExit(5), 128 + SIGINT) << game.errors();
}

TEST(Termination, ClosingTheEffectBoxInsteadOfAnsweringItEndsTheProgram) {
    GameProcess game(loadAMissingEffect, GameOptions{{"DUSKWEND_MESSAGE_BOX"}, {}, {}});
    const std::string box = game.waitForWindow("Error compiling FX", 20);
    ASSERT_FALSE(box.empty()) << "the box did not show";
    ASSERT_TRUE(askWindowToClose(box));
    EXPECT_EQ(game.waitForExit(5), 1);
}

TEST(Termination, SigtermClosesTheLauncherAndTheGameReportsTheSignal) {
    TemporaryFolder folder;
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    game.sendSignal(SIGTERM);
    EXPECT_EQ(game.waitForExit(5), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "settings.cfg"));
}

TEST(Termination, CtrlCInTheGameEndsTheMainLoop) {
    TemporaryFolder folder;
    linkGameData(folder);
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    game.pressKeys(launcher, "Return");
    ASSERT_FALSE(game.waitForWindow("Duskwend", 10, launcher).empty());
    game.sendSignal(SIGINT);
    EXPECT_EQ(game.waitForExit(5), 128 + SIGINT);
}

}  // namespace
