#include <gtest/gtest.h>

#include <filesystem>

#include "support/GameProcess.h"
#include "support/TemporaryFolder.h"

namespace {

// The game starts in its own folder, beside its data: a test folder links to the build's.
void linkGameData(const TemporaryFolder& folder) {
    std::filesystem::create_directory_symlink(std::filesystem::path(DUSKWEND_RUN_DIR) / "data", folder.path() / "data");
}

TEST(Launcher, KeyboardChoosesAListAndEnterStartsTheGameAtThatSize) {
    TemporaryFolder folder;
    linkGameData(folder);
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty()) << "the launcher did not appear";
    EXPECT_EQ(game.windowSize(launcher), "350x330");
    // The keyboard starts in the resolution list: down twice is "1152 x 864"; Tab to the
    // anisotropy list and choose "2x AF"; Tab twice more to subtitles, "English".
    game.pressKeys(launcher, "Down Down Tab Down Down Tab Tab Down Return");
    const std::string gameWindow = game.waitForWindow("Duskwend", 10, launcher);
    ASSERT_FALSE(gameWindow.empty()) << "the game window did not appear";
    for (int i = 0; i < 50 && game.windowSize(gameWindow) != "1152x864"; ++i) usleep(100000);
    EXPECT_EQ(game.windowSize(gameWindow), "1152x864");
    EXPECT_EQ(folder.read("settings.cfg"), "1152\n864\n21\n75\n64\n2\n0\n1\n0\n0\n0\n0\n");

    game.pressKeys(gameWindow, "Escape");
    EXPECT_EQ(game.waitForExit(10), 0);
}

TEST(Launcher, EscapeEndsTheProgramWithoutAGameWindow) {
    TemporaryFolder folder;
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    game.pressKeys(launcher, "Tab Down Escape");
    EXPECT_EQ(game.waitForExit(10), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "settings.cfg"));
}

TEST(Launcher, ShiftTabGoesBackToTheCancelButton) {
    TemporaryFolder folder;
    folder.write("settings.cfg", "1280\n720\n21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n");
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    // From the first list, Shift+Tab reaches "Cancel"; Enter presses the focused button.
    game.pressKeys(launcher, "shift+Tab Return");
    EXPECT_EQ(game.waitForExit(10), 0);
    EXPECT_EQ(folder.read("settings.cfg"), "1280\n720\n21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n");
}

TEST(Launcher, StoredChoicesArePreselectedAndKeptByStart) {
    TemporaryFolder folder;
    linkGameData(folder);
    folder.write("settings.cfg", "1280\n720\n21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n");
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    game.pressKeys(launcher, "Return");
    const std::string gameWindow = game.waitForWindow("Duskwend", 10, launcher);
    ASSERT_FALSE(gameWindow.empty());
    for (int i = 0; i < 50 && game.windowSize(gameWindow) != "1280x720"; ++i) usleep(100000);
    EXPECT_EQ(game.windowSize(gameWindow), "1280x720");
    EXPECT_EQ(folder.read("settings.cfg"), "1280\n720\n21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n");
    game.pressKeys(gameWindow, "Escape");
    EXPECT_EQ(game.waitForExit(10), 0);
}

}  // namespace
