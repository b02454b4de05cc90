// The cemetery started with the player's character files damaged in a data folder of the test's:
// without its skeleton or its body the player cannot be played, so the program ends with the
// message box that names the file; a damaged sword leaves the player without its sword. Nor is
// the player played from a placement that is not finite: the default one, the origin, lies off
// the village's ground, so the village ends the program with the message box that names the file
// and line of the player's placement, with its respawn points in the file or without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CCoreModel.h"
#include "graphics/render/ModelComponent.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "support/LevelFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path builtCharacters = fs::path(DUSKWEND_RUN_DIR) / "data/characters";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct Damage {
    const char* name;
    const char* file;  // in the player's folder, "data/characters/shadow/"
    // The file's new bytes, made from the built ones (empty when the file is new).
    std::string (*damage)(const std::string& built);
};

// The text without its lines that hold `part`.
std::string withoutLinesHolding(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.find(part) == std::string::npos) kept += line + "\n";
    return kept;
}

std::string cutShort(const std::string& built) { return built.substr(0, 40); }
std::string cutInHalf(const std::string& built) { return built.substr(0, built.size() / 2); }
std::string garbledHeader(const std::string& built) { return "XXXXXXXX" + built.substr(8); }
std::string notAMesh(const std::string&) { return "this was a mesh once\n"; }

// The game's data with a folder of the player's character of its own: its files link to the
// built ones, but for the converted meshes (the game converts them again, here) and the file
// the test damages.
class PlayerCharacterDamage : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<LevelFolder>();
        platform::clock::setTimerSource([this] { return now; });
        const fs::path characters = folder->path() / "data/characters";
        fs::remove(characters);
        fs::create_directories(characters / "shadow");
        for (const fs::directory_entry& entry : fs::directory_iterator(builtCharacters))
            if (entry.path().filename() != "shadow") fs::create_directory_symlink(entry.path(), characters / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(builtCharacters / "shadow"))
            if (entry.path().extension() != ".mesh")
                fs::create_symlink(entry.path(), characters / "shadow" / entry.path().filename());
    }
    void TearDown() override {
        platform::clock::setTimerSource({});
        folder.reset();
        GraphicsTestDevice::TearDown();
    }

    void damage(const Damage& how) {
        const fs::path file = folder->path() / "data/characters/shadow" / how.file;
        const std::string built = fs::exists(file) ? bytesOf(builtCharacters / "shadow" / how.file) : "";
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << how.damage(built);
    }
    void startLevel(const std::string& level) {
        World& world = *World::getInstance();
        world.levelName = level;
        world.enter();
    }
    void startCemetery() { startLevel("cementerio"); }
    // The built village's file with the position of the player's placement replaced; `line` is
    // where that placement stands.
    static std::string villageWithPlayerAt(const std::string& position, int& line) {
        const std::string built = bytesOf(fs::path(DUSKWEND_RUN_DIR) / "data/scenes/aldea.xml");
        const size_t player = built.find("<type>PLAYER</type>");
        const size_t open = built.find("<transform>", player);
        const size_t close = built.find("</transform>", open);
        if (player == std::string::npos || open == std::string::npos || close == std::string::npos) return "";
        line = 1 + int(std::count(built.begin(), built.begin() + long(open), '\n'));
        return built.substr(0, open) + "<transform>-1 0 0 0 1 0 0 0 -1 " + position + built.substr(close);
    }

    std::unique_ptr<LevelFolder> folder;
    uint32_t now = 100000;
};

}  // namespace

TEST_F(PlayerCharacterDamage, AWholePlayerIsThePlayerOfTheLevel) {
    startCemetery();
    Entity* player = World::getInstance()->player;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name, "player");
    CCoreModel* character = EntityManager::getInstance().getComponent<AnimationComponent>(player)->getCoreModel();
    EXPECT_EQ(character->getMeshes().size(), 2u) << "the sword and the body";
    EXPECT_EQ(character->getSkeletonFailure(), "");
    EXPECT_EQ(character->getMeshFailure("shadow"), "");
}

TEST_F(PlayerCharacterDamage, APlayerWithoutItsSkeletonOrBodyEndsTheProgramNamingTheFile) {
    const Damage cases[] = {
        {"skeleton cut short", "shadow.csf", cutShort},
        {"skeleton with a garbled header", "shadow.csf", garbledHeader},
        {"body cut in half", "shadow.cmf", cutInHalf},
        {"body with a garbled header", "shadow.cmf", garbledHeader},
        {"converted body that is no mesh", "shadow.mesh", notAMesh},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        damage(c);
        const std::string box = std::string("box <Error  :-\\(> <No se ha encontrado el archivo data/characters/shadow/") +
                                c.file + " o bien contiene errores>";
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                    std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
                });
                startCemetery();
            },
            ::testing::ExitedWithCode(1), box);
        // The next case damages a whole folder again.
        const fs::path file = folder->path() / "data/characters/shadow" / c.file;
        fs::remove(file);
        if (fs::exists(builtCharacters / "shadow" / c.file) && fs::path(c.file).extension() != ".mesh")
            fs::create_symlink(builtCharacters / "shadow" / c.file, file);
    }
}

// A sword is no more than a part of the look: the player goes on without it.
TEST_F(PlayerCharacterDamage, ADamagedSwordLeavesThePlayerWithoutItsSword) {
    damage({"sword cut in half", "shadow_sword.cmf", cutInHalf});
    testing::internal::CaptureStderr();
    startCemetery();
    const std::string messages = testing::internal::GetCapturedStderr();
    Entity* player = World::getInstance()->player;
    ASSERT_NE(player, nullptr);
    CCoreModel* character = EntityManager::getInstance().getComponent<AnimationComponent>(player)->getCoreModel();
    ASSERT_EQ(character->getMeshes().size(), 1u);
    EXPECT_EQ(character->getMeshes()[0], EntityManager::getInstance().getComponent<ModelComponent>(player)->getMesh());
    EXPECT_EQ(character->getMeshFailure("shadow_sword"), "data/characters/shadow/shadow_sword.cmf");
    EXPECT_NE(messages.find("Character shadow: mesh data/characters/shadow/shadow_sword.cmf is damaged"),
              std::string::npos)
        << messages;
}

TEST_F(PlayerCharacterDamage, APlayerWhosePlacementIsNotFiniteEndsTheProgramNamingTheFileAndLine) {
    const struct {
        const char* name;
        const char* position;
        bool respawnPoints;
    } cases[] = {
        {"a height that is not a number", "0 nan 32", true},
        {"a distance beyond a float", "1e39 1 32", true},
        {"no respawn point in the level either", "0 1 -inf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int line = 0;
        std::string village = villageWithPlayerAt(c.position, line);
        ASSERT_FALSE(village.empty()) << "the village has its player's placement";
        if (!c.respawnPoints) village = withoutLinesHolding(village, "<respawn ");
        ASSERT_EQ(village.find("<respawn ") == std::string::npos, !c.respawnPoints);
        fs::remove(folder->path() / "data/scenes/aldea.xml");
        folder->writeScene("aldea", village);
        const std::string place = "data/scenes/aldea.xml:" + std::to_string(line);
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                    std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
                });
                startLevel("aldea");
            },
            ::testing::ExitedWithCode(1),
            place + ": Level element <transform>: the player \"player\" has no placement to start from; the program "
                    "ends\n.*box <Error  :-\\(> <No se ha encontrado el archivo " +
                place + " o bien contiene errores>");
    }
}
