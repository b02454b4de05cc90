#include <gtest/gtest.h>

#include <filesystem>

#include "support/GameProcess.h"
#include "support/HoldingXDisplay.h"
#include "support/TemporaryFolder.h"

namespace {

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
    EXPECT_TRUE(game.waitForWindowSize(gameWindow, "1152x864", 5)) << game.windowSize(gameWindow);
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
    EXPECT_TRUE(game.waitForWindowSize(gameWindow, "1280x720", 5)) << game.windowSize(gameWindow);
    EXPECT_EQ(folder.read("settings.cfg"), "1280\n720\n21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n");
    game.pressKeys(gameWindow, "Escape");
    EXPECT_EQ(game.waitForExit(10), 0);
}

// A stored size the launcher does not list shows no resolution, and "Start" opens the game at it
// and keeps it. One the game cannot open (here larger than any screen and any device) is not
// carried on: the launcher shows "800 x 600", and "Start" opens the game at that size and writes it.
TEST(Launcher, AStoredSizeNotInTheListIsKeptUnlessTheGameCannotOpenAtIt) {
    const struct {
        const char* stored;
        const char* opened;
    } cases[] = {
        {"1600\n768\n", "1600x768"},
        {"100000\n100000\n", "800x600"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        linkGameData(folder);
        folder.write("settings.cfg", std::string(c.stored) + "21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n");
        GameProcess game(folder.path().string());
        const std::string launcher = game.waitForWindow("Duskwend", 10);
        ASSERT_FALSE(launcher.empty()) << c.opened;
        game.pressKeys(launcher, "Return");
        const std::string gameWindow = game.waitForWindow("Duskwend", 10, launcher);
        ASSERT_FALSE(gameWindow.empty()) << "the game did not start at " << c.opened;
        EXPECT_TRUE(game.waitForWindowSize(gameWindow, c.opened, 5)) << c.opened << ": " << game.windowSize(gameWindow);
        std::string saved = c.opened;
        saved.replace(saved.find('x'), 1, "\n");
        EXPECT_EQ(folder.read("settings.cfg"), saved + "\n21\n75\n64\n8\n0\n2\n1\n0\n1\n1\n") << c.opened;
        game.pressKeys(gameWindow, "Escape");
        EXPECT_EQ(game.waitForExit(10), 0) << c.opened;
    }
}

// The resolution list (19 items) is taller than the space left below it in the launcher: it
// opens as a window of its own, whole, and its last item lies beyond the launcher's edge.
TEST(Launcher, TheMouseChoosesTheLargestResolutionFromTheWholeList) {
    TemporaryFolder folder;
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    int x = 0, y = 0;
    ASSERT_TRUE(game.windowPosition(launcher, x, y));
    game.clickAt(x + 240, y + 31);  // the resolution list: 160 x 22 at (160, 20)
    const std::string list = game.waitForWindow("Drop-down list", 10);
    ASSERT_FALSE(list.empty()) << "the list did not open";
    EXPECT_EQ(game.windowSize(list), "160x344") << "the 19 items of 18 pixels and the frame";
    // Items are 18 high under a one-pixel frame, from the control's bottom edge at y 42 down.
    const int lastItemY = y + 42 + 1 + 18 * 18 + 9;
    ASSERT_GT(lastItemY, y + 330) << "the last item lies beyond the launcher";
    game.clickAt(x + 240, lastItemY);
    bool listShown = true;
    for (int i = 0; i < 600 && (listShown = !commandOutput("xdotool search --onlyvisible --name '^Drop-down list$'").empty());
         ++i)
        usleep(100000);
    ASSERT_FALSE(listShown) << "the list did not close on the click";
    // Sixteen items up from the last is "1024 x 768"; from the "800 x 600" that a click gone
    // astray leaves it would be the first, "640 x 480". (Starting at 8192 x 4608 is not needed.)
    game.pressKeys(launcher, "Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Return");
    EXPECT_TRUE(waitForText((folder.path() / "settings.cfg").string(), "1024\n768\n", 10))
        << fileText((folder.path() / "settings.cfg").string());
}

TEST(Launcher, TheKeyboardChoosesInAnOpenListAndStartsOnceItIsClosed) {
    TemporaryFolder folder;
    GameProcess game(folder.path().string());
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    // F4 opens the list and keeps the keyboard in the launcher: Down twice is "1152 x 864", the
    // first Enter closes the list and the second presses "Start".
    game.pressKeys(launcher, "F4 Down Down Return Return");
    EXPECT_TRUE(waitForText((folder.path() / "settings.cfg").string(), "1152\n864\n", 10))
        << fileText((folder.path() / "settings.cfg").string());
}

// An X server may serve a program's connections in any order. Here it serves the connections
// that made no window only after everything the window-making one sent meanwhile: a request that
// names the list's popup and was sent before the popup went then finds it gone. Such an X error
// would end the program; the list opens and closes, round after round, and "Start" still saves.
TEST(Launcher, TheListOpensAndClosesWhenTheServerServesTheWindowlessConnectionsLast) {
    HoldingXDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no free display number for the holding display";
    TemporaryFolder folder;
    GameProcess game(folder.path().string(), GameOptions{{"DISPLAY=" + display.name()}, true, {}});
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty()) << "the launcher did not appear: " << game.errors();
    int x = 0, y = 0;
    ASSERT_TRUE(game.windowPosition(launcher, x, y));
    const auto ended = [&] {
        return (game.running() ? std::string() : "; the game ended with status " + std::to_string(game.waitForExit(0))) +
               "; " + std::to_string(display.heldRequests()) + " requests were served late; " + game.errors();
    };
    // Each round opens the resolution list and chooses the next item, "640 x 480" first.
    const int rounds = 5;
    for (int item = 0; item < rounds; ++item) {
        display.hold();
        game.clickAt(x + 240, y + 31);
        const std::string list = game.waitForWindow("Drop-down list", 10);
        ASSERT_FALSE(list.empty()) << "round " << item << ": the list did not open" << ended();
        game.clickAt(x + 240, y + 42 + 1 + 18 * item + 9);
        // The popup is gone from the server, not only hidden, before the held requests go on.
        ASSERT_TRUE(game.waitForWindowSize(list, "", 60)) << "round " << item << ": the list did not close" << ended();
        display.release();
    }
    game.pressKeys(launcher, "Return");
    // The fifth item is "1280 x 720".
    EXPECT_TRUE(waitForText((folder.path() / "settings.cfg").string(), "1280\n720\n", 10))
        << fileText((folder.path() / "settings.cfg").string()) << ended();
}

// "settings.cfg" that cannot be written (here a folder of that name; a read-only folder fails
// the same way): the player is told, and the game starts with the choices all the same.
TEST(Launcher, ChoicesThatCannotBeSavedAreReportedAndTheGameStillStarts) {
    TemporaryFolder folder;
    linkGameData(folder);
    std::filesystem::create_directory(folder.path() / "settings.cfg");
    GameProcess game(folder.path().string(), GameOptions{{}, true, {}});
    const std::string launcher = game.waitForWindow("Duskwend", 10);
    ASSERT_FALSE(launcher.empty());
    game.pressKeys(launcher, "Down Return");
    const std::string gameWindow = game.waitForWindow("Duskwend", 10, launcher);
    ASSERT_FALSE(gameWindow.empty()) << "the game did not start";
    EXPECT_TRUE(game.waitForWindowSize(gameWindow, "1024x768", 5)) << game.windowSize(gameWindow);
    EXPECT_TRUE(game.waitForErrors("[Duskwend] Your choices could not be saved in settings.cfg (Is a directory)", 5))
        << game.errors();
    game.pressKeys(gameWindow, "Escape");
    EXPECT_EQ(game.waitForExit(10), 0);
}

}  // namespace
