// Without its font the launcher says so and draws its text in another installed face, and the
// game says that its own font is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "core/Application.h"
#include "platform/window/Window.h"
#include "support/GameProcess.h"
#include "support/TemporaryFolder.h"
#include "support/XWindows.h"

namespace window = platform::window;

namespace {

// Dark pixels of the "Resolution:" label (at 20, 24 in the launcher, 200 x 18): its text.
int labelTextPixels(const std::string& launcherId) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = windowPixels(launcherId, width, height);
    if (width < 120 || height < 42) return -1;
    int dark = 0;
    for (int y = 24; y < 42; ++y)
        for (int x = 20; x < 120; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++dark;
        }
    return dark;
}

// The label's text pixels once the launcher has drawn it: the window is polled until the text
// shows or a generous limit passes, so a slow or loaded machine only takes longer.
int labelTextPixelsOnceDrawn(const std::string& launcherId, const std::function<void()>& pump = [] {}) {
    int dark = -1;
    for (int attempt = 0; attempt < 600 && dark <= 30; ++attempt) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dark = labelTextPixels(launcherId);
    }
    return dark;
}

TEST(LauncherFont, AMissingFontIsSaidAndTheLauncherUsesAnInstalledOne) {
    TemporaryFolder folder;
    setenv("DUSKWEND_DIALOG_FONT", "/no/such/folder/DialogFont.ttf", 1);
    testing::internal::CaptureStderr();
    application.createLauncherWindow();
    ASSERT_NE(application.launcherWindow, nullptr);
    window::Message message;
    const auto pump = [&] {
        while (window::peekMessage(message)) window::dispatchMessage(message);
    };
    std::string launcher;
    for (int attempt = 0; attempt < 600 && launcher.empty(); ++attempt) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        launcher = commandOutput("xdotool search --onlyvisible --name '^Duskwend$' | tail -n 1");
    }
    ASSERT_FALSE(launcher.empty());
    EXPECT_GT(labelTextPixelsOnceDrawn(launcher, pump), 30) << "the label shows no text";
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("The dialog font /no/such/folder/DialogFont.ttf could not be read ("), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(" instead."), std::string::npos) << errors;
    window::destroyWindow(application.launcherWindow);
}

// The installed fonts of the game hidden from it alone (a mount namespace of its own), as on a
// machine without them.
TEST(LauncherFont, WithoutTheGamesFontsTheLauncherStillReadsAndTheGameSaysWhatIsMissing) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespaces here, so the installed fonts cannot be hidden from the game";
    TemporaryFolder folder;
    linkGameData(folder);
    const std::string empty = (folder.path() / "no-fonts").string();
    std::filesystem::create_directory(empty);
    GameOptions options;
    options.collectErrors = true;
    options.wrapper = {"unshare", "-m", "sh", "-c", "mount --bind \"$1\" '" DUSKWEND_FONT_DIR "' && exec \"$2\"", "sh",
                       empty};
    GameProcess game(folder.path().string(), options);
    const std::string launcher = game.waitForWindow("Duskwend", 60);
    ASSERT_FALSE(launcher.empty()) << game.errors();
    EXPECT_GT(labelTextPixelsOnceDrawn(launcher), 30) << "the label shows no text";
    // The message may come a moment after the window shows.
    EXPECT_TRUE(game.waitForErrors("The dialog font " DUSKWEND_FONT_DIR "/LiberationSans-Regular.ttf could not be read", 60))
        << game.errors();

    game.pressKeys(launcher, "Return");
    const std::string gameWindow = game.waitForWindow("Duskwend", 60, launcher);
    ASSERT_FALSE(gameWindow.empty());
    EXPECT_TRUE(game.waitForErrors("The game's font (Arial, 20 x 10) could not be loaded", 60)) << game.errors();
    game.pressKeys(gameWindow, "Escape");
    EXPECT_EQ(game.waitForExit(60), 0);
}

}  // namespace
