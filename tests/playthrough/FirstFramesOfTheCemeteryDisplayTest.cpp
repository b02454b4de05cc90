// The cemetery as a new player first sees it, from the launcher's Start with real keys: every
// frame the game draws, from the level's first as it fades in from black until the title stands
// over the graves, comes from the still camera of the title (the rail camera, held on one pose
// far above the graves), never from the gameplay camera behind the player; and the player, not
// born yet, is not drawn in any of them. So also with Backspace, the respawn, pressed as the level
// fades in or under the title: and Enter then starts the intro, whose rails show to the birth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameStateManager.h"
#include "core/World.h"
#include "core/entity/Entity.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "playthrough/WholeGame.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

// What the game drew a frame with: read after each pass, whose one frame is drawn last.
struct DrawnFrame {
    std::string level;
    bool fromGameplayCamera = false;
    bool fromRailCamera = false;
    bool playerThere = false;
    Vector4 eye;
    Vector4 ahead;
    float fadeAlpha = 0;
    float eyeToPlayer = 0;
};

std::string describe(const std::vector<DrawnFrame>& frames) {
    std::ostringstream out;
    for (size_t i = 0; i < frames.size(); ++i) {
        const DrawnFrame& f = frames[i];
        out << "frame " << i << ": " << f.level << (f.fromGameplayCamera ? ", gameplay camera" : "")
            << (f.fromRailCamera ? ", rail camera" : "") << (f.playerThere ? ", player drawn" : "") << ", eye ("
            << f.eye.x << ", " << f.eye.y << ", " << f.eye.z << "), " << f.eyeToPlayer << " from the player, fade "
            << f.fadeAlpha << "\n";
    }
    return out.str();
}

float distance(const Vector4& a, const Vector4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

struct KeysOnTheWay {
    const char* name;
    // Backspace, the respawn, as soon as the game window takes the keyboard, the level still
    // nearly black.
    bool backspaceInTheFade;
    // Backspace while the title stands, then Enter, the start of the intro.
    bool backspaceAtTheTitle;
};

void PrintTo(const KeysOnTheWay& keys, std::ostream* out) { *out << keys.name; }

class FirstFramesOfTheCemetery : public WholeGame, public testing::WithParamInterface<KeysOnTheWay> {
protected:
    // From now on, after each pass, what its frame was drawn with, while `recording` holds.
    void recordTheFrames(std::vector<DrawnFrame>& frames, const std::function<bool()>& recording) {
        afterEachPass = [this, &frames, recording] {
            World* world = World::getInstance();
            if (GameStateManager::getInstance().currentState() != world || !recording()) return;
            DrawnFrame drawn;
            drawn.level = world->levelName;
            drawn.fromGameplayCamera = cameras().getActiveCamera() == cameras().getGameplayCamera();
            drawn.fromRailCamera = cameras().isRailCameraActive();
            drawn.playerThere = world->player && world->player->active;
            if (Camera* camera = CameraSystem::getCamera(cameras().getActiveCamera())) {
                drawn.eye = camera->eye;
                drawn.ahead = camera->forward;
            }
            drawn.fadeAlpha = cameras().getFadeAlpha();
            const btVector3 at = playerPosition();
            drawn.eyeToPlayer = distance(drawn.eye, Vector4(at.x(), at.y(), at.z(), 0));
            frames.push_back(drawn);
        };
    }
};

}  // namespace

TEST_P(FirstFramesOfTheCemetery, ComeFromTheTitlesStillCameraWithThePlayerNotYetThere) {
    const KeysOnTheWay& keys = GetParam();
    std::vector<DrawnFrame> frames;
    recordTheFrames(frames, [] { return !cameras().getTitleLogo().shown; });
    // 640 x 480, English subtitles; then Start.
    ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Return"));
    if (keys.backspaceInTheFade) {
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("cementerio"); }, 100)) << "the cemetery loads";
        ASSERT_TRUE(focusWithTheClockStill()) << "the game window takes the keyboard";
        ASSERT_GT(cameras().getFadeAlpha(), 200.0f) << "the level is still nearly black";
        press("BackSpace");
    }
    ASSERT_TRUE(passUntil([&] { return cameras().getTitleLogo().shown; }, 300)) << "the title comes up";

    ASSERT_FALSE(frames.empty()) << "the cemetery was drawn before its title";
    EXPECT_GT(frames.front().fadeAlpha, 200.0f) << "the first frame is the fade's first, nearly black\n" << describe(frames);
    EXPECT_EQ(frames.back().fadeAlpha, 0.0f) << "the fade-in ran to its end before the title\n" << describe(frames);
    const DrawnFrame title = frames.front();
    auto fromTheTitlesCamera = [&](const std::vector<DrawnFrame>& drawn, const std::string& when) {
        for (size_t i = 0; i < drawn.size(); ++i) {
            const DrawnFrame& f = drawn[i];
            SCOPED_TRACE(when + ", frame " + std::to_string(i));
            EXPECT_EQ(f.level, "cementerio");
            EXPECT_FALSE(f.fromGameplayCamera) << describe(drawn);
            EXPECT_TRUE(f.fromRailCamera) << describe(drawn);
            EXPECT_FALSE(f.playerThere) << "the player is drawn before the birth\n" << describe(drawn);
            // One still pose, high over the graves and far from the place of the birth.
            EXPECT_LT(distance(f.eye, title.eye), 1e-3f) << describe(drawn);
            EXPECT_LT(distance(f.ahead, title.ahead), 1e-3f) << describe(drawn);
            EXPECT_GT(f.eyeToPlayer, 20.0f) << describe(drawn);
        }
    };
    fromTheTitlesCamera(frames, "before the title");
    EXPECT_TRUE(passUntil([&] { return titleOnScreen(frame()); }, 100)) << "the title stands over the graves";
    EXPECT_FALSE(player()->active) << "the player waits for the intro";
    if (!keys.backspaceAtTheTitle) return;

    // Backspace under the title: the title's camera stays, and Enter starts the intro's rails,
    // which show every frame down to the grave, and on to the place of the birth.
    std::vector<DrawnFrame> underTheTitle;
    recordTheFrames(underTheTitle, [] { return true; });
    ASSERT_TRUE(focusWithTheClockStill()) << "the game window takes the keyboard";
    press("BackSpace");
    for (int i = 0; i < 10; ++i) advance();
    fromTheTitlesCamera(underTheTitle, "after Backspace under the title");
    EXPECT_TRUE(cameras().getTitleLogo().shown);
    std::vector<DrawnFrame> onTheRails;
    recordTheFrames(onTheRails, [] { return cameras().getCurrentRailId() != -1; });
    press("Return");
    ASSERT_TRUE(passUntil([&] { return cameras().getCurrentRailId() == -1; }, 400)) << "the intro's rails end";
    afterEachPass = nullptr;
    EXPECT_TRUE(player()->active) << "the player is born";
    ASSERT_GT(onTheRails.size(), 100u) << "the rails ride for some seconds";
    for (size_t i = 0; i < onTheRails.size(); ++i) {
        SCOPED_TRACE("on the rails, frame " + std::to_string(i));
        EXPECT_TRUE(onTheRails[i].fromRailCamera) << describe(onTheRails);
    }
    EXPECT_GT(distance(onTheRails.back().eye, title.eye), 20.0f) << "the camera rode down to the grave";
    EXPECT_LT(onTheRails.back().eyeToPlayer, 5.0f) << "and came to the place of the birth";
}

INSTANTIATE_TEST_SUITE_P(FromTheLaunchersStart, FirstFramesOfTheCemetery,
                         testing::Values(KeysOnTheWay{"NoKeys", false, false},
                                         KeysOnTheWay{"BackspaceAsTheLevelFadesIn", true, false},
                                         KeysOnTheWay{"BackspaceUnderTheTitleThenEnter", false, true}),
                         [](const testing::TestParamInfo<KeysOnTheWay>& info) { return std::string(info.param.name); });
