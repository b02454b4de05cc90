// The title as a player meets it over the cemetery, in a game window of the game's smallest size
// (640 x 480): the logo reads "DUSKWEND" in large light letters that stand out from the dark
// round them over a dark or a pale scene, and the pulsing line under it reads as a line of words.
#include <gtest/gtest.h>

#include "core/Application.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Device.h"
#include "support/BackBufferPixels.h"
#include "support/GameWindow.h"
#include "support/InkShapes.h"

namespace gfx = platform::gfx;

namespace {

constexpr int W = 640, H = 480;

class TitleLogoOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The press-enter line at the top of its pulse: sin(t * 0.002) = 1.
        platform::clock::setTimerSource([] { return 785u; });
        ASSERT_TRUE(openGameWindow(W, H));
    }
    void TearDown() override {
        application.releaseGraphics();
        platform::clock::setTimerSource({});
    }
    // The title drawn fully faded in over a scene of one colour.
    std::vector<uint32_t> titleOver(uint32_t scene) {
        CameraSystem& cameras = CameraSystem::getInstance();
        cameras.setTitleLogoShown(true);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 26; ++i) {
            gfx::Device* device = application.device;
            device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, scene, 1.0f, 0);
            device->beginScene();
            cameras.drawTitleLogo();
            device->endScene();
            pixels = readApplicationBackBuffer();
        }
        EXPECT_EQ(cameras.getTitleLogo().logoAlpha, 255);
        return pixels;
    }
    // The light shapes of at least `tallest` pixels in the band of rows.
    static std::vector<InkShape> lightShapes(const std::vector<uint32_t>& pixels, int top, int bottom, int tallest) {
        std::vector<InkShape> shapes =
            inkShapes(pixels, W, {0, top, W, bottom}, [](uint32_t c) { return luminance(c) > 200; });
        std::vector<InkShape> letters;
        for (const InkShape& shape : shapes)
            if (shape.height() >= tallest) letters.push_back(shape);
        return letters;
    }
};

TEST_F(TitleLogoOnScreen, TheLogoReadsTheGamesNameInLargeLightLettersOverADarkOrAPaleScene) {
    for (uint32_t scene : {0xFF000000u, 0xFF0A1020u, 0xFFB4B4B4u}) {
        SCOPED_TRACE(scene);
        const std::vector<uint32_t> pixels = titleOver(scene);
        // The logo stands in the upper part of the screen, above the press-enter line.
        const std::vector<InkShape> letters = lightShapes(pixels, 0, int(0.7 * H), 30);
        ASSERT_EQ(letters.size(), 8u) << "DUSKWEND: eight letters";
        // In a row, each apart from the next, of one height, centred across the screen.
        for (size_t i = 0; i < letters.size(); ++i) {
            EXPECT_NEAR(letters[i].middleY(), letters[0].middleY(), 0.1 * letters[0].height()) << i;
            EXPECT_NEAR(letters[i].height(), letters[0].height(), 0.15 * letters[0].height()) << i;
            if (i > 0) EXPECT_GT(letters[i].left, letters[i - 1].right) << "letters " << i - 1 << " and " << i << " touch";
        }
        EXPECT_NEAR((letters.front().left + letters.back().right) / 2.0, W / 2.0, 0.05 * W);
        EXPECT_GT(letters.back().right - letters.front().left, W / 2) << "the name spans half the screen";
        // D and D, the first and the last, close round a counter; U S K W E N are open.
        const int holes[8] = {1, 0, 0, 0, 0, 0, 0, 1};
        for (size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(letters[i].holes, holes[i]) << "letter " << i;
        // Light on dark: what lies round each letter is dark, whatever the scene behind.
        for (const InkShape& letter : letters) EXPECT_LT(surroundingLuminance(pixels, W, H, letter, 3), 90.0);
    }
}

TEST_F(TitleLogoOnScreen, ThePressEnterLineUnderTheLogoIsAReadableLineOfLetters) {
    const std::vector<uint32_t> pixels = titleOver(0xFF000000u);
    // Press Enter: ten letters in two words, on their line in the lower part of the screen.
    std::vector<InkShape> letters = lightShapes(pixels, int(0.7 * H), int(0.9 * H), 8);
    ASSERT_GE(letters.size(), 9u);
    ASSERT_LE(letters.size(), 10u);
    for (const InkShape& letter : letters) EXPECT_GE(letter.height(), 12) << "a letter too small to read";
    int widestGap = 0;
    for (size_t i = 1; i < letters.size(); ++i) widestGap = std::max(widestGap, letters[i].left - letters[i - 1].right);
    EXPECT_GT(widestGap, 6) << "a space between the two words";
}

}  // namespace
