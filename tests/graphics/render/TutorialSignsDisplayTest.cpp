// The tutorial signs as a player meets them, in a game window of the game's smallest size
// (640 x 480): each sign faded in where the level puts it, seen from the gameplay camera behind
// a player who stands a few steps before it, as at the first sign. Read back from the frame,
// every sign names its keys (or buttons) in words above what they do, in letters of a legible
// height, and no two signs look alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/StepClock.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/script/FadeManager.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/render/ModelComponent.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "support/GameStateFrame.h"
#include "support/GameWindow.h"
#include "support/SignReading.h"

namespace {

constexpr int W = 640, H = 480;

// A sign's lines: its keys, then what they do.
struct SignText {
    const char* entity;
    std::vector<std::string> lines;
};

// The lessons of the story with the controls of the game: walking up to the goddess, aiming and
// teleporting from the aim (from a shadow into another), making a shadow (which costs life), the
// silent kill from behind, hiding the body in a shadow and calling the crow; in the village the
// crow again, then a decoy for the gate's guards.
const std::vector<SignText> cemeterySigns = {
    {"t001_k", {"W A S D", "walk"}},
    {"t001_c", {"Left stick", "walk"}},
    {"t002_k", {"Right mouse", "hold to aim"}},
    {"t002_c", {"Left trigger", "hold to aim"}},
    {"t003_k", {"Right mouse", "+ Space", "teleport from shadow", "into shadow"}},
    {"t003_c", {"Left trigger", "+ Right shoulder", "teleport from shadow", "into shadow"}},
    {"t004_k", {"Right mouse", "+ Left mouse", "make a shadow", "costs life"}},
    {"t004_c", {"Left trigger", "+ Right trigger", "make a shadow", "costs life"}},
    {"t005_k", {"Left mouse", "kill from behind"}},
    {"t005_c", {"X button", "kill from behind"}},
    {"t006_k", {"Right mouse", "+ Left mouse", "hide the body"}},
    {"t006_c", {"Left trigger", "+ Right trigger", "hide the body"}},
    {"t007_k", {"C key", "call the crow"}},
    {"t007_c", {"B button", "call the crow"}},
};
const std::vector<SignText> villageSigns = {
    {"t007_k", {"C key", "call the crow"}},
    {"t007_c", {"B button", "call the crow"}},
    {"t013_k", {"Q key", "drop a decoy"}},
    {"t013_c", {"Y button", "drop a decoy"}},
};

class TutorialSigns : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clock::setTickSource([this] { return now; });
        platform::clock::setTimerSource([this] { return now; });
        // The level without its story and with its guards standing still: the signs are shown
        // by the test, not by the lessons, and no guard's alarm comes up over them.
        DebugFlags::getInstance().triggersOn = false;
        DebugFlags::getInstance().aiPaused = true;
    }
    void TearDown() override {
        DebugFlags::getInstance().triggersOn = true;
        DebugFlags::getInstance().aiPaused = false;
        application.releaseGraphics();
        if (application.gameWindow) platform::window::destroyWindow(application.gameWindow);
        platform::clock::setTickSource({});
        platform::clock::setTimerSource({});
    }
    bool start(const std::string& level) {
        World::getInstance()->levelName = level;
        if (!openGameWindow(W, H)) return false;
        for (int i = 0; i < 20; ++i) pass();
        return GameStateManager::getInstance().currentState() == World::getInstance();
    }
    // One main-loop pass 100 ms after the last.
    void pass() {
        now += 100;
        while (application.runPass(clock) == -1 && application.gameRunning) {}
    }
    static EntityManager& entities() { return EntityManager::getInstance(); }

    // The sign shown, the player standing 2.5 before it and 1.6 to its left, as on the walk past
    // a sign beside it, facing the way the sign faces from (its figure left out of the picture,
    // so that it stands in front of no sign), the sign read from the frame.
    ReadSign look(const std::string& name) {
        Entity* sign = entities().findEntityByName(name);
        EXPECT_NE(sign, nullptr) << name;
        if (!sign) return {};
        Entity* player = World::getInstance()->player;
        auto* body = entities().getComponent<TransformComponent>(player);
        if (auto* figure = entities().getComponent<ModelComponent>(player)) figure->enabled = false;
        const btVector3 at = *entities().getComponent<TransformComponent>(sign)->getPosition();
        body->local->m[3][0] = at.x() - 1.6f;
        body->local->m[3][2] = at.z() + 2.5f;
        // Shown as the story shows it, its fade already over.
        FadeManager::getInstance().fade(sign, true);
        entities().getComponent<ModelComponent>(sign)->tint.w = 1.0f;
        for (int i = 0; i < 5; ++i) pass();  // the camera settles behind the player
        EXPECT_EQ(entities().getComponent<ModelComponent>(sign)->tint.w, 1.0f) << name << " shown";
        const std::vector<uint32_t> pixels = renderGameStateFrame();
        sign->active = false;
        FadeManager::getInstance().fade(sign, false);
        sign->active = false;

        // Where the board lies on screen: its corners through the camera.
        const Camera* camera = CameraSystem::getCamera(CameraSystem::getInstance().getActiveCamera());
        const PixelArea inside = boardInsideFrame(sign, camera->viewProjection, W, H, boardHeight);
        EXPECT_GT(inside.left, 0);
        EXPECT_LT(inside.right, W);
        return readSign(pixels, W, inside);
    }

    // Every sign of the list says its lines in letters of a legible height, and differs from
    // every other.
    void expectSignsRead(const std::vector<SignText>& signs) {
        std::vector<ReadSign> read;
        for (const SignText& text : signs) {
            SCOPED_TRACE(text.entity);
            read.push_back(look(text.entity));
            EXPECT_TRUE(signSays(read.back(), text.lines, 7)) << "at 640 x 480";
        }
        for (size_t i = 0; i < read.size(); ++i)
            for (size_t j = i + 1; j < read.size(); ++j)
                EXPECT_GT(inkDifference(read[i], read[j]), 40) << signs[i].entity << " and " << signs[j].entity << " look alike";
    }

    uint32_t now = 1000;
    StepClock clock{1000};
    float boardHeight = 0;
};

TEST_F(TutorialSigns, TheCemeterysSignsNameTheKeysOfTheirLessonsLegiblyAt640x480) {
    ASSERT_TRUE(start("cementerio"));
    expectSignsRead(cemeterySigns);
    // A sign seen from where the first one is met covers about a tenth of the screen's height.
    EXPECT_GT(boardHeight, 0.08f * H);
}

TEST_F(TutorialSigns, TheVillagesSignsNameTheKeysOfTheirLessonsLegiblyAt640x480) {
    ASSERT_TRUE(start("aldea"));
    expectSignsRead(villageSigns);
}

}  // namespace
