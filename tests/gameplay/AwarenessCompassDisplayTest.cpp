// The awareness compass in the game window, over the player's dark test level started through
// the launcher's "Start": guards placed around the player with their alert state and suspicion
// set by the test, the compass drawn alone over black (or in the World's frame) and read back.
// At 320 x 240 the ring's band lies 73 to 81 pixels from the centre, the arrows 80 to 92.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerComponent.h"
#include "core/script/TriggerSystem.h"
#include "gameplay/AwarenessCompass.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/PlayerPlayground.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "platform/gfx/Device.h"
#include "support/BackBufferPixels.h"
#include "support/GameFrames.h"
#include "support/LevelFolder.h"

namespace gfx = platform::gfx;

namespace {

// Channels are held as plain ints from 0 to 255, so sums and differences cannot wrap. The default
// is black, which is also what a scan that found nothing reports.
struct Colour {
    int red = 0, green = 0, blue = 0;
};

// What the arrows drew: how many pixels, the direction of their middle from the screen's centre
// (screen angle, x right and y down) and their brightest colour.
struct Arrows {
    int count = 0;
    // Stays 0 when no pixel was found, which would read as "right", so check count first.
    float angle = 0;
    // In radians: small for a single arrow, and at least a quarter turn when two arrows lie
    // opposite each other.
    float widestFromMiddle = 0;
    Colour brightest;
};

// A test places guards, writes their state with set, draws, then measures the pixels with arrows
// and ringColour. The compass is a singleton that carries its ring, its chase flag and the guards
// it gathered from one frame to the next. A change of a guard's state therefore shows a frame
// late, and many checks draw one frame before the one they read.
class AwarenessCompassGame : public GameFrames {
protected:
    // The meshes and the scene must be on disk before the level starts. The player and the camera
    // are asserted because the helpers below use them without a check.
    void SetUp() override {
        GameFrames::SetUp();
        folder = std::make_unique<LevelFolder>();
        folder->writePlateMesh("test/plate.mesh", 4);
        folder->writePlateMesh("test/wall.mesh", 1);
        folder->writeScene("playground", player_level::playgroundScene);
        ASSERT_TRUE(start("playground"));
        ASSERT_NE(World::getInstance()->player, nullptr);
        ASSERT_NE(camera(), nullptr);
    }
    // Debug mode lives in the World and would carry over from the test that turns it on, so it is
    // cleared first. The level's files go last, after the base class has shut the game down.
    void TearDown() override {
        World::getInstance()->setDebugMode(false);
        GameFrames::TearDown();
        folder.reset();
    }

    static AwarenessCompass& compass() { return AwarenessCompass::getInstance(); }
    // The gameplay camera, not the active one, so expected directions keep their meaning while
    // another camera shows.
    static Camera* camera() { return CameraSystem::getCamera(CameraSystem::getInstance().getGameplayCamera()); }
    static btVector3 playerPosition() { return EntityManager::getInstance().getPlayerPosition(); }

    // A guard at the player's height, `ahead` units along the camera's level heading and `left`
    // units to its left.
    EnemyDataComponent* guard(float ahead, float left) {
        // The transform is made first because the enemy data is built on it. Both are handed to
        // the EntityManager, and the fixture never deletes them.
        EntityManager& entities = EntityManager::getInstance();
        Entity* entity = entities.createEntity();
        Matrix m;
        matrixIdentity(&m);
        auto* transform = new TransformComponent(entity, m);
        entities.addComponent(transform, entity);
        auto* data = new EnemyDataComponent(entity, transform);
        entities.addComponent(data, entity);
        place(data, ahead, left);
        return data;
    }
    void place(EnemyDataComponent* data, float ahead, float left) {
        // Dropping y and normalizing keeps distances true when the camera is pitched: 6 ahead is 6
        // units along the ground, not a shorter step. The camera must not look straight up or
        // down, or there is no heading left to normalize.
        btVector3 f(camera()->getForward().x, 0, camera()->getForward().z);
        btVector3 l(camera()->getLeft().x, 0, camera()->getLeft().z);
        data->transform->setPosition(playerPosition() + f.normalized() * ahead + l.normalized() * left);
    }
    // Writes the fields directly, without running the guard's own logic. lostTrack goes into the
    // searching flag, which is separate from the Searching alert state: a guard can be Chasing and
    // have lost track.
    static void set(EnemyDataComponent* guard, int alertState, float suspicion, bool lostTrack = false) {
        guard->alertState = alertState;
        guard->suspicion = suspicion;
        guard->searching = lostTrack;
    }
    // Where the guard's arrow belongs, as a screen angle: ahead is up, left is left.
    static float expectedAngle(EnemyDataComponent* guard) {
        const btVector3 D = guard->position() - playerPosition();
        const Vector4 F = camera()->getForward(), L = camera()->getLeft();
        // Gives the angle from the camera's forward, growing to the left: 0 is ahead, a quarter
        // turn is left. The next line turns it to the screen, where y points down: ahead gives
        // atan2(-1, 0), straight up, and left gives a direction along negative x.
        const float a = std::atan2(L.x * D.x() + L.z * D.z(), F.x * D.x() + F.z * D.z());
        return std::atan2(-std::cos(a), -std::sin(a));
    }
    static float angleBetween(float a, float b) {
        // Takes the shorter way round the circle. Angles of 3.1 and -3.1 differ by 6.2, but lie
        // only about 0.08 apart across the seam.
        float d = std::fmod(std::fabs(a - b), 2 * float(M_PI));
        return std::min(d, 2 * float(M_PI) - d);
    }

    // The compass alone, drawn over black with that render time.
    std::vector<uint32_t> compassFrame(float renderDt) {
        drawCompass(renderDt);
        return lastFrame;
    }
    // Without readBack the frame is drawn but lastFrame keeps the older pixels, which spares long
    // fades a slow copy per frame.
    void drawCompass(float renderDt, bool readBack = true) {
        // The compass takes its time step from the World, so this must be set before render.
        World::getInstance()->renderDt = renderDt;
        gfx::Device* device = application.device;
        // Clears to black, so every lit pixel read back afterwards was drawn by the compass.
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000u, 1.0f, 0);
        device->beginScene();
        compass().render();
        device->endScene();
        if (readBack) lastFrame = readApplicationBackBuffer();
    }

    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * W + size_t(x)]; }
    // The strongest channel counts, so the dark red of a chase is as visible to the scans as a
    // grey of the same level; an average would make it a third as bright.
    static int brightness(uint32_t p) { return std::max({channel(p, 16), channel(p, 8), channel(p, 0)}); }

    // The pixels beyond the ring's band, where only arrows draw.
    static Arrows arrows(const std::vector<uint32_t>& pixels) {
        Arrows found;
        double sx = 0, sy = 0;
        std::vector<float> angles;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The half pixel measures from the pixel's middle, so opposite sides of the screen
                // count alike.
                const float dx = x + 0.5f - W / 2.0f, dy = y + 0.5f - H / 2.0f;
                const float r = std::hypot(dx, dy);
                const uint32_t p = at(pixels, x, y);
                // Starting at 83 leaves two pixels between the scan and the ring's outer edge at
                // 81, so a blurred edge is not taken for an arrow. The brightness limit drops
                // faint edge pixels.
                if (r < 83 || r > 96 || brightness(p) < 30) continue;
                ++found.count;
                // Adding up offsets instead of angles avoids the seam: an arrow on the left has
                // angles near both +pi and -pi, whose average would point right.
                sx += dx, sy += dy;
                angles.push_back(std::atan2(dy, dx));
                if (brightness(p) > std::max({found.brightest.red, found.brightest.green, found.brightest.blue}))
                    found.brightest = {channel(p, 16), channel(p, 8), channel(p, 0)};
            }
        found.angle = float(std::atan2(sy, sx));
        // Needs a second pass, since the middle is known only once all the pixels are in.
        for (float a : angles) found.widestFromMiddle = std::max(found.widestFromMiddle, angleBetween(a, found.angle));
        return found;
    }
    // The ring's colour in the middle of its band, the median over points around it.
    static Colour ringColour(const std::vector<uint32_t>& pixels) {
        std::vector<int> reds, greens, blues;
        // Samples 15 degrees apart. The median ignores a few points that hit something other than
        // the plain ring, where a mean would be pulled off.
        for (int i = 0; i < 24; ++i) {
            const float a = float(i) * 2 * float(M_PI) / 24;
            const uint32_t p = at(pixels, int(W / 2 + 77.5f * std::cos(a)), int(H / 2 + 77.5f * std::sin(a)));
            reds.push_back(channel(p, 16)), greens.push_back(channel(p, 8)), blues.push_back(channel(p, 0));
        }
        // nth_element puts the value of rank 12 in its sorted place and leaves the rest unsorted,
        // which is enough for reading index 12 of 24. Each channel gets its own median.
        for (auto* v : {&reds, &greens, &blues}) std::nth_element(v->begin(), v->begin() + 12, v->end());
        return {reds[12], greens[12], blues[12]};
    }
    static int litPixels(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels) n += brightness(p) > 20;
        return n;
    }

    // Held by pointer so that it can be made after the base set-up and removed after the base
    // tear-down.
    std::unique_ptr<LevelFolder> folder;
    std::vector<uint32_t> lastFrame;
};

}  // namespace

TEST_F(AwarenessCompassGame, ASuspiciousGuardsArrowPointsItsWayRelativeToTheCamera) {
    EXPECT_EQ(litPixels(compassFrame(0.016f)), 0) << "no guard in the level, no compass";
    EnemyDataComponent* watcher = guard(5, 0);
    set(watcher, EnemyDataComponent::Suspicious, 0.2f);
    struct Case {
        const char* where;
        float ahead, left;
    } cases[] = {
        {"ahead", 6, 0}, {"behind", -6, 0}, {"left", 0, 6}, {"right", 0, -6}, {"ahead and to the left", 4, 4},
        {"behind and to the right", -3, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Moves the same guard instead of adding one, so a single arrow is expected throughout.
        place(watcher, c.ahead, c.left);
        // The pixels of this frame are thrown away: it lets the compass gather the guard, and the
        // next one shows it.
        compassFrame(0.016f);
        const std::vector<uint32_t> pixels = compassFrame(0.016f);
        const Arrows seen = arrows(pixels);
        // Must come before the angle check, since an empty scan still yields an angle of 0.
        ASSERT_GT(seen.count, 20);
        // 0.08 radians is about 4.6 degrees.
        EXPECT_LT(angleBetween(seen.angle, expectedAngle(watcher)), 0.08f);
        EXPECT_LT(seen.widestFromMiddle, 0.2f) << "one arrow, on the guard's side only";
        // White at trunc((0.2 x 0.75 + 0.25) x 255) = 102, over a ring at least as opaque.
        EXPECT_NEAR(seen.brightest.red, 102, 3);
        EXPECT_NEAR(seen.brightest.blue, 102, 3);
        const Colour ring = ringColour(pixels);
        EXPECT_NEAR(ring.red, 102, 4);
        EXPECT_NEAR(ring.blue, 102, 4);
    }
    // Screen directions as a player reads them.
    place(watcher, -6, 0);
    // The guard is already shown, so one frame is enough for a mere move. With y pointing down, a
    // sine near 1 means the bottom of the screen.
    EXPECT_GT(std::sin(arrows(compassFrame(0.016f)).angle), 0.95f) << "behind is at the bottom";
    place(watcher, 0, 6);
    EXPECT_LT(std::cos(arrows(compassFrame(0.016f)).angle), -0.95f) << "left is on the left";
    // Suspicion alone never counted as being spotted.
    EXPECT_FALSE(compass().isSpotted());

    // Searching with no suspicion left: no arrow.
    set(watcher, EnemyDataComponent::Searching, 0.0f);
    compassFrame(0.016f);
    EXPECT_EQ(arrows(compassFrame(0.016f)).count, 0);
}

TEST_F(AwarenessCompassGame, AChaseTurnsTheRingDarkRedAndALostChaseYellowWhateverTheGuardsOrder) {
    EnemyDataComponent* first = guard(6, 0);
    EnemyDataComponent* second = guard(-6, 0);
    // The same two guards swap roles between the cases. If the last guard looked at decided the
    // colour, one of the two orders would turn the ring yellow.
    struct Case {
        const char* name;
        EnemyDataComponent* tracking;
        EnemyDataComponent* lost;
    } cases[] = {{"the filed first still tracks", first, second}, {"the filed second still tracks", second, first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.tracking, EnemyDataComponent::Chasing, 1.0f);
        set(c.lost, EnemyDataComponent::Chasing, 1.0f, true);
        // About half a second of frames, so the ring has settled on its colour before it is
        // measured.
        for (int i = 0; i < 30; ++i) compassFrame(0.016f);
        EXPECT_TRUE(compass().isSpotted());
        // The chase must also reach the trigger system, which holds triggers back because of it.
        EXPECT_TRUE(TriggerSystem::getInstance().isChaseReported());
        const std::vector<uint32_t> pixels = compassFrame(0.016f);
        const Colour ring = ringColour(pixels);
        EXPECT_NEAR(ring.red, 100, 4);
        EXPECT_LT(ring.green, 5);
        EXPECT_LT(ring.blue, 5);
        // Both arrows opaque in the ring's colour.
        const Arrows seen = arrows(pixels);
        // Two opposite arrows nearly cancel in the sum, so the middle may point anywhere. Whatever
        // it is, one arrow lies at least a quarter turn, about 1.57, away from it.
        EXPECT_GT(seen.widestFromMiddle, 1.4f) << "one arrow up, one down";
        EXPECT_NEAR(seen.brightest.red, 100, 4);
        EXPECT_LT(seen.brightest.green, 5);
        // Back to calm between the cases.
        set(first, EnemyDataComponent::Calm, 0.0f);
        set(second, EnemyDataComponent::Calm, 0.0f);
        // Two seconds in all; a full ring needs 255 / 200, about 1.3 s, to fade. Without this the
        // second case would start with the first one's ring.
        for (int i = 0; i < 20; ++i) compassFrame(0.1f);
        EXPECT_FALSE(compass().isSpotted());
        const Colour calm = ringColour(lastFrame);
        EXPECT_EQ(calm.red + calm.green + calm.blue, 0) << "faded out";
    }

    // Only a chaser that lost track: yellow, and the player is not spotted.
    set(first, EnemyDataComponent::Chasing, 0.0f, true);
    for (int i = 0; i < 40; ++i) compassFrame(0.016f);
    EXPECT_FALSE(compass().isSpotted());
    // The guard's suspicion is 0 here, yet ring and arrow are fully opaque: for a chaser that lost
    // track, the strength does not come from suspicion.
    const Colour yellow = ringColour(lastFrame);
    EXPECT_GT(yellow.red, 240);
    EXPECT_GT(yellow.green, 240);
    EXPECT_LT(yellow.blue, 5);
    EXPECT_GT(arrows(lastFrame).brightest.green, 240) << "its arrow opaque in the ring's colour";
}

TEST_F(AwarenessCompassGame, DisabledGuardsAndAMissingPlayerShowNothing) {
    EnemyDataComponent* dead = guard(6, 0);
    set(dead, EnemyDataComponent::Chasing, 1.0f);
    // The chase state stays set, so the flag alone must keep the guard out.
    dead->enabled = false;
    // Three frames, so that a guard gathered late would still have had time to show.
    for (int i = 0; i < 3; ++i) compassFrame(0.016f);
    EXPECT_EQ(litPixels(lastFrame), 0) << "a guard taken out of the game";
    EXPECT_FALSE(compass().isSpotted());

    dead->enabled = true;
    for (int i = 0; i < 3; ++i) compassFrame(0.016f);
    ASSERT_TRUE(compass().isSpotted());
    ASSERT_GT(litPixels(lastFrame), 200);

    // Kept so that it can be put back below; the later checks and the tear-down need the World as
    // it was.
    Entity* player = World::getInstance()->player;
    World::getInstance()->player = nullptr;
    // One frame is enough: a missing player clears the compass at once and does not wait for a
    // fade.
    compassFrame(0.016f);
    EXPECT_EQ(litPixels(lastFrame), 0);
    EXPECT_FALSE(compass().isSpotted()) << "no chase outlives the player";
    World::getInstance()->player = player;
    compassFrame(0.016f);
    EXPECT_GT(litPixels(compassFrame(0.016f)), 200);

    // The player's death hides the ring at once; a guard still onto the player brings it back.
    compass().hide();
    set(dead, EnemyDataComponent::Suspicious, 0.2f);
    // The first frame after hide is still dark, because the guards it gathers show in the next
    // one.
    EXPECT_EQ(ringColour(compassFrame(0.016f)).red, 0);
    EXPECT_GT(ringColour(compassFrame(0.016f)).red, 30);
}

TEST_F(AwarenessCompassGame, TheFadeTakesTheSameTimeHoweverTheFramesSplitIt) {
    EnemyDataComponent* watcher = guard(6, 0);
    // In each case, frames times renderDt comes to half a second, so all must end at the same
    // alpha.
    struct Case {
        const char* name;
        int frames;
        float renderDt;
    } cases[] = {
        {"one long frame", 1, 0.5f},     {"two frames", 2, 0.25f},         {"30 frames a second", 15, 1.0f / 30},
        {"60 frames a second", 30, 1.0f / 60}, {"240 frames a second", 120, 1.0f / 240}, {"600 frames a second", 300, 1.0f / 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(watcher, EnemyDataComponent::Suspicious, 1.0f);
        compassFrame(0.016f);
        compassFrame(0.016f);
        // Every case must start its fade from a full ring, since the last case left it at about
        // 155.
        ASSERT_EQ(compass().ringAlpha, 255.0f);
        set(watcher, EnemyDataComponent::Calm, 0.0f);
        // This frame still shows the guards of the last one; the fade starts after it.
        compassFrame(0.016f);
        for (int i = 0; i < c.frames; ++i) drawCompass(c.renderDt, i + 1 == c.frames);
        // Half a second at 200 a second.
        EXPECT_NEAR(compass().ringAlpha, 155.0f, 0.5f);
        EXPECT_NEAR(ringColour(lastFrame).red, 155, 4);
    }
    // Gone after about 1.3 s in all.
    for (int i = 0; i < 46; ++i) drawCompass(1.0f / 60, false);
    EXPECT_GT(compass().ringAlpha, 0.0f);
    for (int i = 0; i < 2; ++i) drawCompass(1.0f / 60);
    EXPECT_EQ(compass().ringAlpha, 0.0f);
    EXPECT_EQ(litPixels(lastFrame), 0);
}

TEST_F(AwarenessCompassGame, TheWorldDrawsItOverTheFrameUnlessTheRailCameraShows) {
    // Taken before any guard exists, as the picture of the level alone to compare with.
    const std::vector<uint32_t> calm = frame();
    EnemyDataComponent* watcher = guard(6, 0);
    set(watcher, EnemyDataComponent::Suspicious, 1.0f);
    frame();
    const std::vector<uint32_t> aware = frame();
    EXPECT_GT(ringColour(aware).red, 200) << "the ring over the dark level";
    EXPECT_LT(ringColour(calm).red, 60);
    // The arrow: what the frame gained beyond the ring lies on the guard's side.
    std::vector<uint32_t> gained(aware.size(), 0xFF000000u);
    // The guard has no mesh, so what grew clearly brighter is the compass. Other pixels stay
    // black, which keeps the level's own lights out of the arrow scan.
    for (size_t i = 0; i < aware.size(); ++i)
        if (brightness(aware[i]) > brightness(calm[i]) + 60) gained[i] = aware[i];
    const Arrows seen = arrows(gained);
    EXPECT_GT(seen.count, 20);
    EXPECT_LT(angleBetween(seen.angle, expectedAngle(watcher)), 0.1f);

    CameraSystem& cameras = CameraSystem::getInstance();
    // Remembers the camera in use so that it can be made active again.
    Entity* gameplay = cameras.getActiveCamera();
    cameras.setActiveCamera(cameras.getRailCamera());
    ASSERT_TRUE(cameras.isRailCameraActive());
    const std::vector<uint32_t> onRail = frame();
    // The guard is still suspicious, so only the choice of camera can have removed the ring.
    EXPECT_LT(ringColour(onRail).red, 60);
    cameras.setActiveCamera(gameplay);
    ASSERT_FALSE(cameras.isRailCameraActive());
    // The ring is back in the first frame after the switch, without building up again.
    EXPECT_GT(ringColour(frame()).red, 200);
}

TEST_F(AwarenessCompassGame, AChaseHoldsTheTriggersBackUntilTheCompassNoLongerShowsOne) {
    EntityManager& entities = EntityManager::getInstance();
    LuaManager* lua = LuaManager::getInstance();
    ASSERT_TRUE(lua->runString("entered = 0"));
    Entity* entity = entities.createEntity();
    Matrix m;
    matrixIdentity(&m);
    auto* transform = new TransformComponent(entity, m);
    entities.addComponent(transform, entity);
    // Places the trigger on the player, who is therefore inside its radius of 2 (4 squared) from
    // the start. Nothing but the chase keeps it from firing.
    transform->setPosition(playerPosition());
    auto* trigger = new TriggerComponent(entity);
    entities.addComponent(trigger, entity);
    trigger->radiusSquared = 4.0f;
    trigger->setKind("ONENTER");
    trigger->command = "entered = entered + 1";
    // Reads the Lua counter through asserts, as runString reports only success or failure.
    // Anything but 0 or 1, such as a second firing, comes back as -1.
    auto entered = [&] { return lua->runString("assert(entered == 0)") ? 0 : lua->runString("assert(entered == 1)") ? 1 : -1; };
    // The overlay's triggers line, drawn alone.
    World::getInstance()->setDebugMode(true);
    auto triggersLine = [&] {
        gfx::Device* device = application.device;
        device->clear(0, nullptr, gfx::ClearTarget | gfx::ClearZBuffer, 0xFF000000u, 1.0f, 0);
        device->beginScene();
        DebugFlags::getInstance().renderOverlay();
        device->endScene();
        const std::vector<uint32_t> pixels = readApplicationBackBuffer();
        // At a height of 240 this is row 132, so the strip returned is rows 134 to 147 over the
        // full width, which leaves the overlay's other lines out of the comparison.
        const int top = int(H * 0.55f);
        return std::vector<uint32_t>(pixels.begin() + (top + 2) * W, pixels.begin() + (top + 16) * W);
    };
    // Taken before the chase, as the reference for the line while triggers run.
    const std::vector<uint32_t> on = triggersLine();

    // The chaser must be in place before the first pass, or the trigger could fire before there is
    // a chase to hold it back.
    EnemyDataComponent* chaser = guard(6, 0);
    set(chaser, EnemyDataComponent::Chasing, 1.0f);
    // Two checks' worth of passes, each 100 ms of updates and a rendered frame.
    for (int i = 0; i < 16; ++i) pass();
    EXPECT_TRUE(compass().isSpotted());
    EXPECT_EQ(entered(), 0) << "held back while the guard chases";
    const std::vector<uint32_t> held = triggersLine();
    // Switches triggers off by hand to get a reference picture of that state, then on again at
    // once; left off, the trigger could not fire in the second half.
    DebugFlags::getInstance().triggersOn = false;
    const std::vector<uint32_t> off = triggersLine();
    DebugFlags::getInstance().triggersOn = true;
    EXPECT_NE(held, on);
    // Comparing pixels with the switched-off picture checks the wording without reading text: a
    // chase must look just like the flag being off.
    EXPECT_EQ(held, off) << "the line reads \"triggers: OFF\"";

    set(chaser, EnemyDataComponent::Calm, 0.0f);
    for (int i = 0; i < 16; ++i) pass();
    EXPECT_FALSE(compass().isSpotted());
    // The entry is postponed, not lost: the player was inside all along, and the command still
    // runs exactly once when the chase is over.
    EXPECT_EQ(entered(), 1) << "the first check after the chase";
    EXPECT_EQ(triggersLine(), on);
}
