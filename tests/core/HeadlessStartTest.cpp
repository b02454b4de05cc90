// Started where there is no display to show a window on, the game says so on standard error
// (no box can show) and ends with status 1 instead of waiting for a window nobody sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/GameProcess.h"
#include "support/TemporaryFolder.h"

namespace {

// A display number with no server behind it.
std::string unusedDisplay() {
    for (int number = 9000; number < 9100; ++number)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) return ":" + std::to_string(number);
    return ":9099";
}

TEST(NoDisplay, TheGameSaysSoAndEndsWithOne) {
    const struct {
        const char* name;
        std::string display;
        const char* told;
    } cases[] = {
        {"DISPLAY unset", "DISPLAY", "DISPLAY is not set"},
        {"DISPLAY naming no server", "DISPLAY=" + unusedDisplay(), "DISPLAY is \""},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        // Boxes as a player's desktop shows them: the game itself must find that none can show.
        GameProcess game(folder.path().string(),
                         GameOptions{{c.display, "DUSKWEND_MESSAGE_BOX", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, true, {}});
        EXPECT_EQ(game.waitForExit(20), 1) << c.name << ": " << game.errors();
        const std::string output = game.errors();
        EXPECT_NE(output.find("The launcher window could not be opened: there is no display"), std::string::npos)
            << c.name << ": " << output;
        EXPECT_NE(output.find(c.told), std::string::npos) << c.name << ": " << output;
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "settings.cfg")) << c.name;
    }
}

}  // namespace
