// The physics debug view on real pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Application.h"
#include "core/physics/BulletDebugDrawer.h"
#include "core/physics/PhysicsSystem.h"
#include "graphics/GraphicsTestDevice.h"
#include "platform/gfx/DeviceTestHooks.h"

namespace gfx = platform::gfx;

namespace {

// Draws Bullet debug lines on a test device and reads the pixels back to check colour, position
// and cost. The fixture clears the target to opaque black and makes the three transforms identity,
// so physics coordinates serve directly as clip coordinates and a pixel other than 0xFF000000
// counts as drawn. One test uses a drawer of its own and flushes it by hand; the two about whole
// bodies go through the drawer attached to the shared physics world. The warning test runs without
// the device fixture and looks at standard output.
class DebugDrawer : public GraphicsTestDevice {
protected:
    void SetUp() override {
        GraphicsTestDevice::SetUp();
        application.setDefaultRenderStates();
        // With the depth test off, a line shows whatever the depth buffer holds.
        device->setRenderState(gfx::RsZEnable, 0);
        Matrix identity;
        matrixIdentity(&identity);
        device->setTransform(gfx::TsWorld, &identity);
        device->setTransform(gfx::TsView, &identity);
        // With identity in all three, x and y from -1 to 1 span the target: x = 0.5 lands at three
        // quarters of the width. Depth has to lie between 0 and 1, hence the z of 0.5 in the
        // tests.
        device->setTransform(gfx::TsProjection, &identity);
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
    }
    void TearDown() override {
        // The physics system is a singleton that outlives the fixture, so bodies left in it would
        // show up in the next test's picture.
        PhysicsSystem::getInstance().clear();
        GraphicsTestDevice::TearDown();
    }
    // The colour of the horizontal line through the middle of the screen.
    uint32_t middleLine() {
        std::vector<uint32_t> pixels = read();
        // y = 0 falls on the border between two pixel rows when the height is even, so the line
        // may land in either one. Both are looked at, and black comes back if neither is lit.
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
    // The expected bytes are 255 times the channel, cut down: 0.5 gives 127.5 and so 0x7F, 0.25
    // gives 63.75 and so 0x3F, 0.1 gives 25.5 and so 0x19.
    const Case cases[] = {
        {btVector3(0.5f, 0.25f, 1.0f), 0xFF7F3FFFu},
        {btVector3(1, 1, 0), 0xFFFFFF00u},
        {btVector3(0.1f, 0.9f, 0.6f), 0xFF19E599u},
    };
    BulletDebugDrawer drawer;
    for (const Case& c : cases) {
        device->clear(0, nullptr, gfx::ClearTarget, 0xFF000000, 1.0f, 0);
        // Runs from the left edge to the right one, so it crosses the centre column that
        // middleLine samples.
        drawer.drawLine(btVector3(-1, 0, 0.5f), btVector3(1, 0, 0.5f), c.colour);
        drawer.flushLines();  // as the world does at the end of its debug drawing
        EXPECT_LE(colourDistance(middleLine(), c.expected), 1) << std::hex << middleLine();
    }
}

TEST_F(DebugDrawer, TheWorldDrawsItsWireframesOnlyInAWireframeMode) {
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    btTransform place;
    place.setIdentity();
    place.setOrigin(btVector3(0, 0, 0.5f));
    // Half extent 0.4 around z = 0.5 keeps the box between depths 0.1 and 0.9, inside the clip
    // range, so no edge is cut away.
    physics.createBox(place, btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0.4f), 0);
    btIDebugDraw* drawer = physics.getWorld()->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->getDebugMode(), 0);
    physics.getWorld()->debugDrawWorld();
    // Mode 0 must leave the target black; the wireframe pass below draws onto it without another
    // clear.
    EXPECT_EQ(litPixels(), 0u);

    drawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    EXPECT_EQ(drawer->getDebugMode(), 1);
    physics.getWorld()->debugDrawWorld();
    std::vector<uint32_t> pixels = read();
    // The box's edges at x = +-0.5 run through the quarter columns; its inside stays dark.
    auto litNear = [&](unsigned x, unsigned y) {
        // Tries columns x - 1 to x + 1, since rounding can move a vertical edge by a pixel.
        for (unsigned dx = 0; dx < 3; ++dx)
            if (at(pixels, x - 1 + dx, y) != 0xFF000000u) return true;
        return false;
    };
    EXPECT_TRUE(litNear(width / 4, height / 2));
    EXPECT_TRUE(litNear(3 * width / 4, height / 2));
    EXPECT_EQ(at(pixels, width / 2 + 7, height / 2 + 5), 0xFF000000u);
}

namespace {

// Counts the lines of the world's debug view, in place of the game's drawer.
struct LineCounter : btIDebugDraw {
    // Bullet's default helpers for boxes, spheres and bounding boxes break down into drawLine
    // calls, so counting here catches them too.
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override { ++lines; }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    // The mode has to be kept, because the world asks for it to decide what to draw.
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() const override { return mode; }
    int mode = 0;
    unsigned long lines = 0;
};

}  // namespace

// With the view on, every frame draws the same hundreds of lines: they reuse the storage the first
// frame asked for, each frame sends each line once, and the picture stays the same.
TEST_F(DebugDrawer, TheViewDrawsEveryFrameFromStorageKeptFromTheFirst) {
    PhysicsSystem& physics = PhysicsSystem::getInstance();
    for (int i = 0; i < 6; ++i) {
        btTransform place;
        place.setIdentity();
        // x runs from -0.6 to 0.6 and y from 0 to 0.2, so with extents of 0.1 the twelve bodies
        // stay within the screen.
        place.setOrigin(btVector3(-0.6f + 0.24f * float(i), 0.1f * float(i % 3), 0.5f));
        physics.createBox(place, btVector3(0, 0, 0), btVector3(0.1f, 0.1f, 0.1f), 0);
        physics.createSphere(place, 0.05f, btVector3(0, 0, 0), 0);
    }
    btDiscreteDynamicsWorld* world = physics.getWorld();
    btIDebugDraw* drawer = world->getDebugDrawer();
    const int mode = btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawAabb;
    LineCounter counter;
    counter.setDebugMode(mode);
    world->setDebugDrawer(&counter);
    world->debugDrawWorld();
    // The world keeps a bare pointer to its drawer, so the game's one goes back before the local
    // counter is destroyed.
    world->setDebugDrawer(drawer);
    const unsigned long linesPerFrame = counter.lines;
    ASSERT_GT(linesPerFrame, 300u);

    // The same mode as the counter had, or linesPerFrame would not hold for this drawer.
    drawer->setDebugMode(mode);
    auto drawFrame = [&] {
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000, 1.0f, 0);
        device->beginScene();
        world->debugDrawWorld();
        device->endScene();
    };
    drawFrame();
    const std::vector<uint32_t> first = read();
    EXPECT_GT(litPixels(), 500u);
    // Taken after the first frame, so the storage that frame asked for is left out of the
    // difference.
    const gfx::BufferTraffic before = gfx::bufferTraffic(device);
    const int frames = 120;
    for (int i = 0; i < frames; ++i) drawFrame();
    const gfx::BufferTraffic after = gfx::bufferTraffic(device);
    EXPECT_EQ(after.storageRequests - before.storageRequests, 0u) << "fresh storage over " << frames << " frames";
    // A line is 32 bytes, so 400 lines would make 12,800 bytes a frame and 1,536,000 over the 120
    // frames. A line sent twice or left out changes the sum.
    EXPECT_EQ(after.bytesUploaded - before.bytesUploaded, frames * linesPerFrame * 2 * 16ull)
        << "two 16-byte vertices a line";
    EXPECT_TRUE(read() == first) << "the picture changed";
}

TEST(DebugDrawerWarnings, GoToStandardOutputUnchanged) {
    BulletDebugDrawer drawer;
    testing::internal::CaptureStdout();
    // The percent sign would be taken for a conversion if the message itself were passed to printf
    // as the format.
    drawer.reportErrorWarning("no contact 50%\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no contact 50%\n");
}
