// The camera system's overlays drawn into an 800 x 600 game window and read back.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "gameplay/EntityFactory.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/render/TextureManager.h"
#include "platform/gfx/Device.h"
#include "support/BackBufferPixels.h"
#include "support/GameWindow.h"

namespace gfx = platform::gfx;

namespace {

constexpr int W = 800, H = 600;

class Overlays : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(openGameWindow(W, H)); }
    void TearDown() override {
        application.subtitles = 0;
        World::getInstance()->renderDt = 0;
        application.releaseGraphics();
    }
    // One frame cleared to the colour, with the drawing between the scene's begin and end.
    template <class Draw>
    std::vector<uint32_t> frame(uint32_t clearColour, Draw draw) {
        gfx::Device* device = application.device;
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, clearColour, 1.0f, 0);
        device->beginScene();
        draw();
        device->endScene();
        return readApplicationBackBuffer();
    }
    static int red(uint32_t c) { return int((c >> 16) & 0xFF); }
    static int green(uint32_t c) { return int((c >> 8) & 0xFF); }
    static int blue(uint32_t c) { return int(c & 0xFF); }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * W + x]; }
    // How many pixels of the row are brighter than the level in red, green and blue.
    static int brightInRow(const std::vector<uint32_t>& pixels, int y, int level) {
        int count = 0;
        for (int x = 0; x < W; ++x) {
            uint32_t c = at(pixels, x, y);
            if (red(c) > level && green(c) > level && blue(c) > level) ++count;
        }
        return count;
    }

    // Made by the first load screen once the game window has its device.
    static CameraSystem& cameras() { return CameraSystem::getInstance(); }
};

TEST_F(Overlays, TheFirstLoadScreenShowsTheLoadingImage) {
    ASSERT_EQ(GameStateManager::getInstance().currentId(), GameStateManager::FirstLoad);
    const std::vector<uint32_t> pixels = frame(0xFFFF0000u, [] { GameStateManager::getInstance().render(); });
    // The night-blue ground of the image covers the whole screen, the red clear colour nowhere.
    for (auto [x, y] : {std::pair{5, 5}, {W - 5, 5}, {W / 2, 5}}) {
        const uint32_t c = at(pixels, x, y);
        EXPECT_NEAR(red(c), 29, 4) << x << "," << y;
        EXPECT_NEAR(green(c), 39, 4);
        EXPECT_NEAR(blue(c), 78, 4);
    }
    for (auto [x, y] : {std::pair{5, H - 5}, {W - 5, H - 5}}) EXPECT_NEAR(blue(at(pixels, x, y)), 36, 5);
    // The title stands in the middle of the image and the loading line below it.
    int title = 0, loading = 0, above = 0;
    for (int y = 0; y < 200; ++y) above += brightInRow(pixels, y, 150);
    for (int y = 225; y < 300; ++y) title += brightInRow(pixels, y, 150);
    for (int y = 430; y < 485; ++y) loading += brightInRow(pixels, y, 120);
    EXPECT_EQ(above, 0);
    EXPECT_GT(title, 2000);
    EXPECT_GT(loading, 300);
}

TEST_F(Overlays, AFadeHalfWayDarkensTheWholeScreenByHalf) {
    cameras().setLoadingScreen(false);
    cameras().setFadeInstant(true);
    cameras().toggleFadeToBlack();
    World::getInstance()->renderDt = 0.6375f;  // half of the 1.275 s fade-in: alpha 127
    const std::vector<uint32_t> half = frame(0xFFFFFFFFu, [] { cameras().drawFade(); });
    EXPECT_EQ(int(cameras().getFadeAlpha()), 127);
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {W / 2, H / 2}, {0, H - 1}, {W - 1, H - 1}}) {
        EXPECT_NEAR(red(at(half, x, y)), 128, 3) << x << "," << y;
        EXPECT_NEAR(blue(at(half, x, y)), 128, 3);
    }
    const std::vector<uint32_t> clear = frame(0xFFFFFFFFu, [] { cameras().drawFade(); });
    EXPECT_EQ(cameras().getFadeAlpha(), 0.0f);
    EXPECT_EQ(red(at(clear, W / 2, H / 2)), 255);
}

TEST_F(Overlays, LetterboxBarsCoverAnEighthOfTheScreenTopAndBottom) {
    cameras().toggleLetterbox();
    // After one frame the bars have come 40 % of the way: the top one reaches y = 30.
    std::vector<uint32_t> first = frame(0xFFFFFFFFu, [] { cameras().drawLetterbox(); });
    EXPECT_EQ(red(at(first, 400, 20)), 0);
    EXPECT_EQ(red(at(first, 400, 40)), 255);
    EXPECT_EQ(red(at(first, 400, H - 21)), 0);
    EXPECT_EQ(red(at(first, 400, H - 41)), 255);
    std::vector<uint32_t> shown;
    for (int i = 0; i < 40; ++i) shown = frame(0xFFFFFFFFu, [] { cameras().drawLetterbox(); });
    for (int x : {0, 400, W - 1}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(red(at(shown, x, 0)), 0);
        EXPECT_EQ(red(at(shown, x, 73)), 0);
        EXPECT_EQ(red(at(shown, x, 77)), 255);
        EXPECT_EQ(red(at(shown, x, H / 2)), 255);
        EXPECT_EQ(red(at(shown, x, 522)), 255);
        EXPECT_EQ(red(at(shown, x, 527)), 0);
        EXPECT_EQ(red(at(shown, x, H - 1)), 0);
    }
}

TEST_F(Overlays, ASubtitleSitsInItsRectangleAcrossTheBottom) {
    application.subtitles = 1;
    // st1 is 1024 x 96 and takes the credits' scale, (800 / 2) / 512: 800 x 75 at the bottom.
    const Matrix& placement = cameras().getSubtitles().subtitleMatrix;
    Vector3 topLeft(0, 0, 0), bottomRight(1024, 96, 0), a, b;
    vec3TransformCoord(&a, &topLeft, &placement);
    vec3TransformCoord(&b, &bottomRight, &placement);
    EXPECT_NEAR(a.x, 0, 1e-3f);
    EXPECT_NEAR(a.y, 525, 1e-3f);
    EXPECT_NEAR(b.x, 800, 1e-3f);
    EXPECT_NEAR(b.y, 600, 1e-3f);

    cameras().setSubtitle("st1", 3);
    World::getInstance()->renderDt = 1.0f;  // fully faded in
    const std::vector<uint32_t> pixels = frame(0xFF000000u, [] { cameras().drawSubtitles(); });
    int inside = 0, outside = 0, left = W, right = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t c = at(pixels, x, y);
            if (red(c) < 200) continue;
            (y >= 525 ? inside : outside) += 1;
            if (y >= 525) left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 1000);
    // The words are centred across the screen.
    EXPECT_NEAR((left + right) / 2.0, W / 2.0, 6);
    EXPECT_GT(right - left, 200);
    // Three seconds counted, then the fade-out.
    World::getInstance()->renderDt = 2.0f;
    frame(0xFF000000u, [] { cameras().drawSubtitles(); });
    EXPECT_EQ(cameras().getSubtitles().previousSubtitle, "st1");
}

TEST_F(Overlays, CreditsScrollUpOnceAndCanStartAgain) {
    // 512 x 1024 at scale 400 / 512: 800 pixels tall, entering from the bottom at 90 px/s.
    const CreditsScroll& credits = cameras().getCredits();
    EXPECT_FLOAT_EQ(credits.creditsEnd, 800 + 600);
    cameras().startCredits();
    World::getInstance()->renderDt = 1.0f;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 5; ++i) pixels = frame(0xFFFF0000u, [] { cameras().drawCredits(); });
    // 450 pixels up: the credits' black ground covers the screen below y = 150.
    EXPECT_EQ(red(at(pixels, 400, 140)), 255);
    EXPECT_LT(red(at(pixels, 400, 160)), 10);
    EXPECT_LT(red(at(pixels, 210, H - 1)), 10);
    EXPECT_LT(red(at(pixels, 590, 160)), 10);
    EXPECT_EQ(red(at(pixels, 190, 300)), 255);  // beside the image, half the screen wide
    EXPECT_EQ(red(at(pixels, 610, 300)), 255);
    cameras().startCredits();
    EXPECT_EQ(credits.creditsScrolled, 0.0f);
    for (int i = 0; i < 16; ++i) frame(0xFFFF0000u, [] { cameras().drawCredits(); });
    EXPECT_TRUE(credits.on);  // 1440 pixels scrolled: the bottom edge has just left the top
    frame(0xFFFF0000u, [] { cameras().drawCredits(); });
    EXPECT_FALSE(credits.on);
}

TEST_F(Overlays, TheTitleLogoAndPressEnterFadeIn) {
    cameras().setTitleLogoShown(true);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 26; ++i) pixels = frame(0xFFFF0000u, [] { cameras().drawTitleLogo(); });
    EXPECT_EQ(cameras().getTitleLogo().logoAlpha, 255);
    // The 512 x 256 logo at 0.6 H tall (720 x 360) around (400, 210): its pale letters across
    // the middle of it, the red clear colour where its ground is clear.
    int top = H, bottom = 0, left = W, right = 0;
    for (int y = 0; y < H * 7 / 10; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t c = at(pixels, x, y);
            if (red(c) < 200 || green(c) < 200 || blue(c) < 200) continue;
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
        }
    EXPECT_NEAR((top + bottom) / 2.0, 210, 12);
    EXPECT_NEAR((left + right) / 2.0, 400, 12);
    EXPECT_GT(right - left, 560) << "the name spans most of the logo";
    EXPECT_LE(right - left, 720);
    EXPECT_GT(bottom - top, 60) << "in letters a fifth of the logo's height at least";
    EXPECT_EQ(at(pixels, 400, 45) & 0xFFFFFFu, 0xFF0000u) << "the logo's clear ground, above the letters";
    EXPECT_EQ(red(at(pixels, 400, 20)), 255);  // above the logo
}

TEST_F(Overlays, WithoutTheCreditsImageSubtitlesTakeHalfTheScreensWidth) {
    gfx::Texture* st1 = TextureManager::getInstance().getTexture("hardcoded/ENG/st1");
    ASSERT_NE(st1, nullptr);
    const Subtitles subtitles({{"st1", st1}}, W, H, 0);
    ASSERT_TRUE(subtitles.placed);
    Vector3 topLeft(0, 0, 0), bottomRight(1024, 96, 0), a, b;
    vec3TransformCoord(&a, &topLeft, &subtitles.subtitleMatrix);
    vec3TransformCoord(&b, &bottomRight, &subtitles.subtitleMatrix);
    EXPECT_NEAR(a.x, 200, 1e-3f);
    EXPECT_NEAR(b.x, 600, 1e-3f);
    EXPECT_NEAR(b.y, 600, 1e-3f);
    EXPECT_NEAR(b.y - a.y, 37.5f, 1e-3f);
}

TEST_F(Overlays, TheActiveCamerasTransformsReachTheDeviceAndTheDebugCameraShowsItsPlace) {
    const Vector3 eye(1, 2, 3), target(0, 0, 0);
    Entity* gameplay = EntityFactory::getInstance().createCamera(3, &eye, &target, 65, 4 / 3.0f, 0.25f, 300);
    Entity* debug = EntityFactory::getInstance().createCamera(2, &eye, &target, 65, 4 / 3.0f, 0.25f, 300);
    cameras().setGameplayCamera(gameplay);
    cameras().setDebugCamera(debug);
    cameras().setActiveCamera(gameplay);
    cameras().updateRails();
    Matrix view, projection;
    application.device->getTransform(gfx::TsView, &view);
    application.device->getTransform(gfx::TsProjection, &projection);
    EXPECT_EQ(view, CameraSystem::getCamera(gameplay)->view);
    EXPECT_EQ(projection, CameraSystem::getCamera(gameplay)->projection);

    // The debug text stands only while the debug camera is the active one, at 0.77 W.
    auto brightLeftAndRight = [this](const std::vector<uint32_t>& pixels, int& left, int& right) {
        left = right = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < W; ++x)
                if (green(at(pixels, x, y)) > 100) (x < 0.77f * W - 2 ? left : right) += 1;
    };
    int left = 0, right = 0;
    brightLeftAndRight(frame(0xFF000000u, [] { cameras().drawDebugInfo(); }), left, right);
    EXPECT_EQ(left + right, 0);
    ASSERT_TRUE(cameras().toggleDebugCamera(true));
    brightLeftAndRight(frame(0xFF000000u, [] { cameras().drawDebugInfo(); }), left, right);
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 100);
    cameras().setActiveCamera(nullptr);
    cameras().setGameplayCamera(nullptr);
    cameras().setDebugCamera(nullptr);
    EntityManager::getInstance().destroyAllEntities();
}

}  // namespace

// The Spanish choice, made before the first start of the camera system, picks the SPA images.
TEST(OverlaysSpanish, SubtitlesComeFromTheSpanishFolder) {
    application.subtitles = 2;
    ASSERT_TRUE(openGameWindow(W, H));
    gfx::Texture* shown = CameraSystem::getInstance().getSubtitles().subtitleImages.at("st7");
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(shown, TextureManager::getInstance().getTexture("hardcoded/SPA/st7"));
    EXPECT_NE(shown, TextureManager::getInstance().getTexture("hardcoded/ENG/st7"));
    application.subtitles = 0;
    application.releaseGraphics();
}
