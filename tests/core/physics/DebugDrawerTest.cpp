// The physics debug view on real pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Application.h"
#include "core/physics/BulletDebugDrawer.h"
#include "core/physics/PhysicsSystem.h"
#include "graphics/GraphicsTestDevice.h"

namespace gfx = platform::gfx;

namespace {

class DebugDrawer : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        application.setDefaultRenderStates();
        device->setRenderState(gfx::RsZEnable, 0);
        Matrix identity;
        matrixIdentity(&identity);
        device->setTransform(gfx::TsWorld, &identity);
        device->setTransform(gfx::TsView, &identity);
        device->setTransform(gfx::TsProjection, &identity);
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        PhysicsSystem::getInstance().clear();
        GraphicsTestDevice::TearDown();
    }
    // The colour of the horizontal line through the middle of the screen.
    uint32_t middleLine() {
        std::vector<uint32_t> pixels = read();
        uint32_t above = at(pixels, width / 2, height / 2 - 1), on = at(pixels, width / 2, height / 2);
        return on != 0xFF000000u ? on : above;
    }
    size_t litPixels() {
        std::vector<uint32_t> pixels = read();
        return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0xFF000000u; }));
    }
};

}  // namespace

TEST_F(DebugDrawer, LinesKeepTheirColoursFractionalChannelsIncluded) {
    struct Case {
        btVector3 colour;
        uint32_t expected;
    };
    const Case cases[] = {
        {btVector3(0.5f, 0.25f, 1.0f), 0xFF7F3FFFu},
        {btVector3(1, 1, 0), 0xFFFFFF00u},
        {btVector3(0.1f, 0.9f, 0.6f), 0xFF19E599u},
    };
    BulletDebugDrawer drawer;
    for (const Case& c : cases) {
        device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
        drawer.drawLine(btVector3(-1, 0, 0.5f), btVector3(1, 0, 0.5f), c.colour);
        EXPECT_LE(colourDistance(middleLine(), c.expected), 1) << std::hex << middleLine();
    }
}

TEST_F(DebugDrawer, TheWorldDrawsItsWireframesOnlyInAWireframeMode) {
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    btTransform place;
    place.setIdentity();
    place.setOrigin(btVector3(0, 0, 0.5f));
    physics.createBox(place, btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0.4f), 0);
    btIDebugDraw* drawer = physics.getWorld()->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->getDebugMode(), 0);
    physics.getWorld()->debugDrawWorld();
    EXPECT_EQ(litPixels(), 0u);

    drawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    EXPECT_EQ(drawer->getDebugMode(), 1);
    physics.getWorld()->debugDrawWorld();
    std::vector<uint32_t> pixels = read();
    // The box's edges at x = +-0.5 run through the quarter columns; its inside stays dark.
    auto litNear = [&](unsigned x, unsigned y) {
        for (unsigned dx = 0; dx < 3; ++dx)
            if (at(pixels, x - 1 + dx, y) != 0xFF000000u) return true;
        return false;
    };
    EXPECT_TRUE(litNear(width / 4, height / 2));
    EXPECT_TRUE(litNear(3 * width / 4, height / 2));
    EXPECT_EQ(at(pixels, width / 2 + 7, height / 2 + 5), 0xFF000000u);
}

TEST(DebugDrawerWarnings, GoToStandardOutputUnchanged) {
    BulletDebugDrawer drawer;
    testing::internal::CaptureStdout();
    drawer.reportErrorWarning("no contact 50%\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no contact 50%\n");
}
