// The cemetery started with one of its meshes damaged in a data folder of the test's. A mesh
// that a body is measured from cannot be done without: with its ground cut in half the level
// would leave the player falling through the fog for ever, so the program ends with the message
// box that names the mesh file. A damaged mesh that only draws is left out with its message, and
// the level loads on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/physics/RigidbodyComponent.h"
#include "graphics/GraphicsTestDevice.h"
#include "graphics/render/ModelComponent.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "support/LevelFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path builtMeshes = fs::path(DUSKWEND_RUN_DIR) / "data/meshes/cementerio";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string cutInHalf(const std::string& built) { return built.substr(0, built.size() / 2); }
std::string garbledHeader(const std::string& built) { return "XXXXXXXX" + built.substr(8); }
std::string notAMesh(const std::string&) { return "this was a mesh once\n"; }

struct Damage {
    const char* name;
    const char* mesh;  // in the cemetery's folder, "data/meshes/cementerio/"
    std::string (*damage)(const std::string& built);
};

// The game's data with a cemetery mesh folder of its own: its files link to the built ones, but
// for the one the test damages.
class LevelMeshDamage : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("ALSOFT_DRIVERS", "null", 1);
        GraphicsTestDevice::SetUp();
        folder = std::make_unique<LevelFolder>();
        platform::clock::setTimerSource([this] { return now; });
        const fs::path meshes = folder->path() / "data/meshes/cementerio";
        fs::remove(meshes);
        fs::create_directories(meshes);
        for (const fs::directory_entry& entry : fs::directory_iterator(builtMeshes))
            fs::create_symlink(entry.path(), meshes / entry.path().filename());
    }
    void TearDown() override {
        platform::clock::setTimerSource({});
        folder.reset();
        GraphicsTestDevice::TearDown();
    }

    void damage(const Damage& how) {
        const fs::path file = folder->path() / "data/meshes/cementerio" / (std::string(how.mesh) + ".mesh");
        const std::string built = bytesOf(builtMeshes / (std::string(how.mesh) + ".mesh"));
        ASSERT_FALSE(built.empty()) << "the build made " << how.mesh;
        fs::remove(file);
        std::ofstream(file, std::ios::binary) << how.damage(built);
    }
    void startCemetery() {
        World& world = *World::getInstance();
        world.levelName = "cementerio";
        world.enter();
    }

    std::unique_ptr<LevelFolder> folder;
    uint32_t now = 100000;
};

}  // namespace

TEST_F(LevelMeshDamage, ADamagedMeshUnderABodyEndsTheProgramNamingTheFile) {
    const Damage cases[] = {
        {"the ground cut in half", "suelo", cutInHalf},
        {"the ground with a garbled header", "suelo", garbledHeader},
        {"a wall that is no mesh", "muro", notAMesh},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        damage(c);
        const std::string file = std::string("data/meshes/cementerio/") + c.mesh + "\\.mesh";
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                    std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
                });
                startCemetery();
            },
            ::testing::ExitedWithCode(1),
            "physics of [a-z_0-9]+: its mesh " + file +
                " is damaged, so the level has no body for it; the program ends\n.*box <Error  :-\\(> <No se ha "
                "encontrado el archivo " +
                file + " o bien contiene errores>");
        // The next case damages a whole folder again.
        const fs::path damaged = folder->path() / "data/meshes/cementerio" / (std::string(c.mesh) + ".mesh");
        fs::remove(damaged);
        fs::create_symlink(builtMeshes / (std::string(c.mesh) + ".mesh"), damaged);
    }
}

// The ivy on the walls only draws: the cemetery goes on without it, on its whole ground.
TEST_F(LevelMeshDamage, ADamagedMeshThatOnlyDrawsIsLeftOutAndTheLevelLoadsOn) {
    damage({"the ivy cut in half", "hiedra", cutInHalf});
    testing::internal::CaptureStderr();
    startCemetery();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Mesh cementerio\\hiedra could not be loaded"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("the program ends"), std::string::npos) << messages;
    EntityManager& entities = EntityManager::getInstance();
    ASSERT_NE(World::getInstance()->player, nullptr);
    Entity* ground = entities.findEntityByName("suelo");
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(entities.getComponent<RigidbodyComponent>(ground), nullptr);
    int ivy = 0;
    for (auto [entity, model] : entities.getComponents<ModelComponent>())
        if (entity->name.rfind("hiedra", 0) == 0) {
            ++ivy;
            EXPECT_EQ(model->getMesh(), nullptr) << entity->name;
        }
    EXPECT_GT(ivy, 0) << "the cemetery has ivy";
}
