// The game's debugger output (the developer messages) reaches its standard error only when the
// environment variable DUSKWEND_DEBUG_OUTPUT is "1". The game is started as a player starts it,
// through the launcher's "Start", on a data folder whose cemetery is cut short: the load's
// message box and the sound library's notice are written whatever the variable says; the line
// that names the place of the damage is debugger output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/LevelFolder.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(DebuggerOutput, ReachesStandardErrorOnlyWhenTheVariableAsksForIt) {
    const std::string cemetery = bytesOf(fs::path(DUSKWEND_RUN_DIR) / "data/scenes/cementerio.xml");
    ASSERT_GT(cemetery.size(), 4000u) << "the cemetery is built";
    const struct {
        const char* name;
        std::string variable;  // for GameOptions::environment: "NAME=value", or a bare name to remove it
        bool written;
    } cases[] = {
        {"without the variable", debuggerOutputVariable, false},
        {"with the variable set to 0", std::string(debuggerOutputVariable) + "=0", false},
        {"with the variable empty", std::string(debuggerOutputVariable) + "=", false},
        {"with the variable set to 1", std::string(debuggerOutputVariable) + "=1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFolder folder;
        // The scene's link is taken away first, so that the cut copy is the folder's own.
        fs::remove(folder.path() / "data/scenes/cementerio.xml");
        folder.writeScene("cementerio", cemetery.substr(0, cemetery.size() / 2));
        GameOptions options;
        options.collectErrors = true;
        options.environment = {c.variable};
        GameProcess game(folder.path().string(), options);
        const std::string launcher = game.waitForWindow("Duskwend", 20);
        ASSERT_FALSE(launcher.empty()) << "the launcher did not appear: " << game.errors();
        game.pressKeys(launcher, "Return");
        EXPECT_EQ(game.waitForExit(60), 1) << game.errors();
        const std::string output = game.errors();
        EXPECT_TRUE(contains(output,
                             "[Error  :-(] No se ha encontrado el archivo scenes/cementerio.xml o bien contiene errores"))
            << output;
        EXPECT_TRUE(contains(output, "Sound: no sound device in use; running without sound output.")) << output;
        // Where the parser stopped: the file, its line and column, and why.
        EXPECT_EQ(contains(output, "data/scenes/cementerio.xml:"), c.written) << output;
    }
}
