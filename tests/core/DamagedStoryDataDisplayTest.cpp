// The game started as a player starts it, through the launcher's "Start", on a data folder with
// one of the cemetery's files damaged. A level that cannot be played (its ground is damaged) or
// a story script that does not compile ends the program with the message box that names the
// file (and the line), exit code 1, as a damaged level file does. A story function that never
// returns is stopped, reported on the debugger output, and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/LevelFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path builtData = fs::path(DUSKWEND_RUN_DIR) / "data";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The folder's own copy of a folder that links to the build's: every file links to the built
// one but for `file` ("data/..."), which gets `contents`.
void replaceLinkedFile(const LevelFolder& folder, const std::string& file, const std::string& contents) {
    const fs::path replaced = folder.path() / file;
    const fs::path own = replaced.parent_path();
    const fs::path built = builtData / fs::path(file).parent_path().lexically_relative("data");
    fs::remove(own);
    fs::create_directories(own);
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().filename() != replaced.filename())
            fs::create_symlink(entry.path(), own / entry.path().filename());
    std::ofstream(replaced, std::ios::binary) << contents;
}

// The built story script's lines.
std::vector<std::string> functionsLines() {
    std::istringstream in(bytesOf(builtData / "lua/functions.lua"));
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    return lines;
}

// The built story script with `line` put in as its line `number` (from 1).
std::string functionsWithLine(size_t number, const std::string& line) {
    std::vector<std::string> lines = functionsLines();
    lines.insert(lines.begin() + std::ptrdiff_t(number - 1), line);
    std::string text;
    for (const std::string& each : lines) text += each + "\n";
    return text;
}

// The built story script whose first text `from` is replaced by `to`.
std::string functionsWithText(const std::string& from, const std::string& to) {
    std::string text = bytesOf(builtData / "lua/functions.lua");
    const size_t at = text.find(from);
    if (at == std::string::npos) return "";
    return text.replace(at, from.size(), to);
}

// The game on the folder, started with the launcher's "Start" (the cemetery, as the launcher
// offers it first); its debugger output and console message boxes come to the game's errors().
struct StartedGame {
    explicit StartedGame(const LevelFolder& folder) : game(folder.path().string(), GameOptions{{}, true, {}}) {
        launcher = game.waitForWindow("Duskwend", 20);
        if (!launcher.empty()) game.pressKeys(launcher, "Return");
    }
    GameProcess game;
    std::string launcher;
};

}  // namespace

TEST(DamagedStoryData, AGroundOrAStoryScriptThatCannotBeLoadedEndsTheGameWithTheBoxNamingIt) {
    const std::string ground = bytesOf(builtData / "meshes/cementerio/suelo.mesh");
    ASSERT_FALSE(ground.empty());
    // A line with a character that Lua takes nowhere outside a string or a comment, put in before
    // the first line and after the last, where no string or comment of the script can hold it.
    const size_t lastLine = functionsLines().size() + 1;
    ASSERT_GT(lastLine, 2u) << "the story script is there";
    const std::string damage = "@";
    auto damagedAt = [&](size_t line) { return "functions.lua:" + std::to_string(line) + ": unexpected symbol near '@'"; };
    auto boxNaming = [&](size_t line) {
        return "[Error  :-(] No se ha encontrado el archivo data/lua/functions.lua:" + std::to_string(line) +
               " o bien contiene errores";
    };
    const struct {
        std::string name;
        const char* file;
        std::string contents;
        std::string why;  // on the debugger output
        std::string box;
    } cases[] = {
        {"the ground cut to half its size", "data/meshes/cementerio/suelo.mesh", ground.substr(0, ground.size() / 2),
         "counts exceed the file size",
         "[Error  :-(] No se ha encontrado el archivo data/meshes/cementerio/suelo.mesh o bien contiene errores"},
        {"the story's functions damaged on their first line", "data/lua/functions.lua", functionsWithLine(1, damage),
         damagedAt(1), boxNaming(1)},
        {"the story's functions damaged after their last line", "data/lua/functions.lua",
         functionsWithLine(lastLine, damage), damagedAt(lastLine), boxNaming(lastLine)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelFolder folder;
        replaceLinkedFile(folder, c.file, c.contents);
        StartedGame started(folder);
        ASSERT_FALSE(started.launcher.empty()) << "the launcher did not appear";
        EXPECT_EQ(started.game.waitForExit(60), 1) << started.game.errors();
        const std::string output = started.game.errors();
        EXPECT_NE(output.find(c.why), std::string::npos) << output;
        EXPECT_NE(output.find(c.box), std::string::npos) << output;
    }
}

// The player is told on the debugger output which trigger's command was stopped, and why; the
// cemetery stays on the screen until the player leaves it.
TEST(DamagedStoryData, AStoryFunctionThatNeverReturnsIsStoppedAndTheGameGoesOn) {
    LevelFolder folder;
    const std::string functions =
        functionsWithText("function trigger001() startSequence(1) end", "function trigger001() while true do end end");
    ASSERT_FALSE(functions.empty()) << "the story script defines trigger001";
    replaceLinkedFile(folder, "data/lua/functions.lua", functions);
    StartedGame started(folder);
    ASSERT_FALSE(started.launcher.empty()) << "the launcher did not appear";
    ASSERT_TRUE(started.game.waitForErrors("stopped after 50000000 instructions", 60)) << started.game.errors();
    const std::string output = started.game.errors();
    EXPECT_NE(output.find("Trigger trigger001: the command \"trigger001()\" failed: "), std::string::npos) << output;
    EXPECT_EQ(output.find("[Error  :-(]"), std::string::npos) << output;
    const std::string window = started.game.waitForWindow("Duskwend", 20, started.launcher);
    ASSERT_FALSE(window.empty()) << "the game window is gone: " << output;
    started.game.pressKeys(window, "Escape");
    EXPECT_EQ(started.game.waitForExit(20), 0) << started.game.errors();
}
