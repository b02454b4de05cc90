// The tutorial signs as a player meets them, in a game window of the game's smallest size
// (640 x 480): each sign faded in where the level puts it, seen from the gameplay camera behind
// a player who stands a few steps before it, as at the first sign. Read back from the frame,
// every sign names its keys (or buttons) in words above what they do, in letters of a legible
// height, and no two signs look alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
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
#include "platform/math/VectorTransforms.h"
#include "platform/window/Window.h"
#include "support/GameStateFrame.h"
#include "support/GameWindow.h"
#include "support/InkShapes.h"

namespace {

constexpr int W = 640, H = 480;

// A sign's lines: its keys, then what they do.
struct SignText {
    const char* entity;
    std::vector<std::string> lines;
};

// The lessons of the story with the controls of the game: walking up to the goddess, aiming and
// teleporting from the aim, making a shadow, the silent kill from behind, hiding the body in a
// shadow and calling the crow; in the village the crow again, then a decoy for the gate's guards.
const std::vector<SignText> cemeterySigns = {
    {"t001_k", {"W A S D", "walk"}},
    {"t001_c", {"Left stick", "walk"}},
    {"t002_k", {"Right mouse", "hold to aim"}},
    {"t002_c", {"Left trigger", "hold to aim"}},
    {"t003_k", {"Right mouse", "+ Space", "teleport"}},
    {"t003_c", {"Left trigger", "+ Right shoulder", "teleport"}},
    {"t004_k", {"Right mouse", "+ Left mouse", "make a shadow"}},
    {"t004_c", {"Left trigger", "+ Right trigger", "make a shadow"}},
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

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// What a sign shows on screen: its lines of ink, each with the words a reader's eye separates.
struct ReadLine {
    int top, bottom;
    std::vector<std::pair<int, int>> words;  // left and right columns
    int tallestLetter = 0;                    // a capital's or an ascender's height
};

struct ReadSign {
    std::vector<ReadLine> lines;
    std::vector<uint8_t> ink;  // the ink over a grid of 48 x 24 cells, for telling signs apart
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

    // The sign shown, the player standing 2.5 before it facing it (its figure left out of the
    // picture, so that it stands in front of no sign), the sign read from the frame.
    ReadSign look(const std::string& name) {
        Entity* sign = entities().findEntityByName(name);
        EXPECT_NE(sign, nullptr) << name;
        if (!sign) return {};
        Entity* player = World::getInstance()->player;
        auto* body = entities().getComponent<TransformComponent>(player);
        if (auto* figure = entities().getComponent<ModelComponent>(player)) figure->enabled = false;
        const btVector3 at = *entities().getComponent<TransformComponent>(sign)->getPosition();
        body->local->m[3][0] = 0;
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
        float left = W, right = 0, top = H, bottom = 0;
        for (float x : {-0.5f, 0.5f})
            for (float y : {0.0f, 0.5f}) {
                Vector3 corner(at.x() + x, at.y() + y, at.z()), screen;
                vec3TransformCoord(&screen, &corner, &camera->viewProjection);
                const float sx = (screen.x + 1) * 0.5f * W, sy = (1 - screen.y) * 0.5f * H;
                left = std::min(left, sx), right = std::max(right, sx), top = std::min(top, sy), bottom = std::max(bottom, sy);
            }
        boardHeight = bottom - top;
        // Inside its frame: a tenth of its height in from every edge.
        const float inset = 0.1f * boardHeight;
        const PixelArea inside{int(left + inset), int(top + inset), int(right - inset), int(bottom - inset)};
        EXPECT_GT(inside.left, 0);
        EXPECT_LT(inside.right, W);
        return read(pixels, inside);
    }

    // Ink is what is darker than halfway between the board's pale ground and the darkest mark.
    static ReadSign read(const std::vector<uint32_t>& pixels, const PixelArea& area) {
        std::vector<int> levels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) levels.push_back(luminance(pixels[size_t(y) * W + size_t(x)]));
        std::sort(levels.begin(), levels.end());
        const int ground = levels[levels.size() * 9 / 10], darkest = levels[levels.size() / 50];
        const int threshold = (ground + darkest) / 2;
        auto inkColour = [threshold](uint32_t colour) { return luminance(colour) < threshold; };
        auto ink = [&](int x, int y) { return inkColour(pixels[size_t(y) * W + size_t(x)]); };

        ReadSign sign;
        // Lines: runs of rows with ink, parted by rows without.
        std::vector<bool> rowInk;
        for (int y = area.top; y < area.bottom; ++y) {
            bool any = false;
            for (int x = area.left; x < area.right && !any; ++x) any = ink(x, y);
            rowInk.push_back(any);
        }
        for (int y = 0; y < int(rowInk.size());) {
            if (!rowInk[size_t(y)]) {
                ++y;
                continue;
            }
            ReadLine line{area.top + y, area.top + y, {}};
            while (y < int(rowInk.size()) && rowInk[size_t(y)]) line.bottom = area.top + y++;
            for (const InkShape& letter : inkShapes(pixels, W, {area.left, line.top, area.right, line.bottom + 1}, inkColour))
                line.tallestLetter = std::max(line.tallestLetter, letter.height());
            sign.lines.push_back(line);
        }
        // Words: runs of columns with ink in the line, parted by a gap of a third of the line's
        // letters' height or more (a space; the gaps between letters are narrower).
        for (ReadLine& line : sign.lines) {
            const int gap = std::max(2, line.tallestLetter / 3);
            int start = -1, last = -1;
            for (int x = area.left; x < area.right; ++x) {
                bool any = false;
                for (int y = line.top; y <= line.bottom && !any; ++y) any = ink(x, y);
                if (!any) continue;
                if (start >= 0 && x - last > gap) {
                    line.words.push_back({start, last});
                    start = -1;
                }
                if (start < 0) start = x;
                last = x;
            }
            if (start >= 0) line.words.push_back({start, last});
        }
        for (int gy = 0; gy < 24; ++gy)
            for (int gx = 0; gx < 48; ++gx) {
                const int x = area.left + (area.right - area.left) * (2 * gx + 1) / 96;
                const int y = area.top + (area.bottom - area.top) * (2 * gy + 1) / 48;
                sign.ink.push_back(ink(x, y) ? 1 : 0);
            }
        return sign;
    }

    // Every sign of the list says its lines in letters of a legible height, and differs from
    // every other.
    void expectSignsRead(const std::vector<SignText>& signs) {
        std::vector<ReadSign> read;
        for (const SignText& text : signs) {
            SCOPED_TRACE(text.entity);
            read.push_back(look(text.entity));
            const ReadSign& sign = read.back();
            ASSERT_EQ(sign.lines.size(), text.lines.size()) << "lines of words";
            for (size_t i = 0; i < text.lines.size(); ++i) {
                SCOPED_TRACE(text.lines[i]);
                const ReadLine& line = sign.lines[i];
                const std::vector<std::string> words = wordsOf(text.lines[i]);
                ASSERT_EQ(line.words.size(), words.size()) << "words";
                // Each word takes about its letters' share of the line: the words' shapes.
                int letters = 0, inked = 0;
                for (const std::string& word : words) letters += int(word.size());
                for (const auto& [left, right] : line.words) inked += right - left + 1;
                for (size_t k = 0; k < words.size(); ++k)
                    EXPECT_NEAR(double(line.words[k].second - line.words[k].first + 1) / inked,
                                double(words[k].size()) / letters, 0.15)
                        << words[k];
                EXPECT_GE(line.tallestLetter, 7) << "letters too small to read at 640 x 480";
            }
        }
        for (size_t i = 0; i < read.size(); ++i)
            for (size_t j = i + 1; j < read.size(); ++j) {
                int differing = 0;
                for (size_t k = 0; k < read[i].ink.size() && k < read[j].ink.size(); ++k) differing += read[i].ink[k] != read[j].ink[k];
                EXPECT_GT(differing, 40) << signs[i].entity << " and " << signs[j].entity << " look alike";
            }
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
