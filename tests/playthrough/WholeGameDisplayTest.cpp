// The whole story played through, as a player plays it, from the launcher to the credits and
// the new start after them: the intro in the cemetery, the goddess giving the powers, the first
// teleport, the silent kill of the first guard, the crow called where a wall hides the way out,
// the cemetery's door, the village and its sequences, the courtyard's door and the closing
// scene. Every step is checked on the screen (letterbox, subtitles, credits) and in the game's
// state; the test stops at the first step that is not reached.
//
// Every guard stays in play. The guard of the cemetery is killed as a player kills him, and the
// village and the courtyard are played with their guards, each by one of the ways past their
// posts that the guard posts' own test plays from several moments of the rounds: in the shadows
// of the houses and walls and out of the lanterns' and braziers' pools, with kills from behind,
// a shadow and a teleport, where none of the guards sees the player. In the village the player
// walks up the street's middle from the checkpoint as a reader of its signs does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/Application.h"
#include "core/GameStateManager.h"
#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/CharacterControllerComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/cinematics/CinematicSequence.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/character/AnimationComponent.h"
#include "graphics/character/CMixer.h"
#include "graphics/character/CharacterInstance.h"
#include "graphics/mesh/Mesh.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/fx/LightManager.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "platform/math/VectorTransforms.h"
#include "playthrough/WaysPastTheGuards.h"
#include "support/MoonlitGround.h"
#include "support/PixelDifference.h"
#include "support/ScreenPoints.h"
#include "support/XWindows.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

// The summed brightness of the three channels of a square of pixels, compared between two frames
// of the same moment, one drawn without a light: what a player sees as the light on the spot.
// The moon's light on a 3 x 3 square of ground: at least 12 levels more in every pixel.
constexpr long moonlightOnASpot = 9 * 12;
// A lantern's light on a 5 x 5 square of ground by the aim's mark: at least 20 levels more in
// every pixel.
constexpr long lanternLightOnASpot = 25 * 20;

class Playthrough : public WaysPastTheGuards {
public:
    bool playerLocked() { return DebugFlags::getInstance().playerLocked; }
    // The subtitle, when it is up and drawn on the screen.
    bool subtitleDrawn(const std::string& name) {
        const auto& subtitles = cameras().getSubtitles();
        return subtitles.currentSubtitle == name && subtitles.currentAlpha >= 255 && subtitlePixels(frame()) > 150;
    }
    // Passes, looking at a frame while the subtitle is up, until it is drawn.
    bool seeSubtitle(const std::string& name, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (subtitleDrawn(name)) return true;
            advance();
        }
        return false;
    }
    bool sequenceEnds(const std::string& root, int limit) {
        return passUntil([&] { return sequenceName() != root; }, limit);
    }
    // A sequence of that root runs, the newest or not (a sequence may start another).
    bool aSequenceRuns(const std::string& root) {
        for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
            if (entity->tag == "CINE_SEQ" && behaviour->tree && behaviour->tree->root && behaviour->tree->root->name == root)
                return true;
        return false;
    }

    void theLauncherStartsTheGame() {
        // 640 x 480 (one up from 800 x 600), English subtitles, Debug left off as a player leaves
        // it (no developer console); then Start.
        ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Return")) << "the launcher's Start opened the game window";
        EXPECT_EQ(application.width, 640);
        EXPECT_EQ(application.subtitles, 1);
        EXPECT_EQ(application.debug, 0);
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("cementerio"); }, 100)) << "the cemetery loads";
        ASSERT_TRUE(focusGameWindow()) << "the game window takes the keyboard";
        note("the cemetery is loaded");
    }

    void theIntro() {
        ASSERT_TRUE(sequenceRuns("cineSeq01")) << "the intro starts where the player is born";
        ASSERT_TRUE(passUntil([&] { return cameras().getTitleLogo().shown; }, 100)) << "the title comes up";
        EXPECT_TRUE(playerLocked());
        EXPECT_FALSE(player()->active) << "the player is not born yet";
        tapKeys("Return");
        ASSERT_TRUE(passUntil([&] { return !cameras().getTitleLogo().shown; }, 20)) << "Return starts the intro";
        ASSERT_TRUE(seeLetterbox()) << "the intro's rails show with the letterbox";
        ASSERT_TRUE(seeSubtitle("st1", 400)) << "the goddess calls the newborn shadow";
        ASSERT_TRUE(sequenceEnds("cineSeq01", 100));
        EXPECT_TRUE(player()->active) << "the player is born";
        EXPECT_FALSE(playerLocked());
        EXPECT_FALSE(cameras().isIntroLocked());
        EXPECT_EQ(cameras().getActiveCamera(), cameras().getGameplayCamera());
        note("the intro is over");
    }

    void theGoddessGivesThePowers() {
        ASSERT_TRUE(learnTheMouseTurn()) << "the mouse turns the camera";
        ASSERT_TRUE(walk({{0, 1, 8}}, whenASequenceStarts("cineSeq02"))) << "the walk to the goddess";
        note("the goddess comes");
        ASSERT_TRUE(seeLetterbox()) << "her coming is shown on the rails";
        theLanternGoesOutOnItsRail();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(seeSubtitle("st2", 200));
        ASSERT_TRUE(seeSubtitle("st3", 300)) << "she gives the powers";
        ASSERT_TRUE(passUntil([&] { return sequenceStep() == "tutorialTeleport"; }, 300));
        auto* life = EntityManager::getInstance().getComponent<PlayerControllerComponent>(player());
        EXPECT_TRUE(life->regenerationEnabled) << "the shadow recharges from now on";
        EXPECT_FALSE(playerLocked());
        EXPECT_EQ(cameras().getActiveCamera(), cameras().getGameplayCamera());
        note("the powers are given");
    }

    // As the goddess comes she puts out the lantern by the walk, on the rail that shows it: its
    // lamps shine on the screen up to the moment, and after it the lantern is out whole, glass
    // and all, while the rail still shows it.
    void theLanternGoesOutOnItsRail() {
        const std::vector<std::string> lamps = {"point light025", "point light026"};
        for (const std::string& lamp : lamps) ASSERT_NE(named(lamp), nullptr) << lamp;
        auto* goddessSequence = dynamic_cast<CinematicSequence*>(sequenceTree(newestSequence()));
        ASSERT_NE(goddessSequence, nullptr);
        // The last frame before the put-out that shows one of the lamps (their glow volumes go
        // with them), and that lamp.
        std::vector<uint32_t> lit;
        btVector3 lamp(0, 0, 0);
        int litX = 0, litY = 0;
        for (int i = 0; i < 200 && named("volume_light022"); ++i) {
            if (goddessSequence->stepTimer > 11.0f)
                for (const std::string& name : lamps) {
                    int x = 0, y = 0;
                    if (!onScreen(positionOf(named(name)), x, y)) continue;
                    lamp = positionOf(named(name));
                    litX = x;
                    litY = y;
                    lit = frame();
                    break;
                }
            advance();
        }
        ASSERT_EQ(named("volume_light022"), nullptr) << "the goddess puts the lamps out";
        note("the lantern is put out");
        EXPECT_EQ(cameras().getCurrentRailId(), 3) << "while the rail of the fire going out shows it";
        ASSERT_FALSE(lit.empty()) << "the rail shows the lamp before it goes out";
        const long before = brightnessAround(lit, width(), height(), long(litY) * width() + litX, 3);
        // Each lamp's lantern has no glow of its own left.
        CMesh* lanternMesh = MeshCache::getInstance().find("cementerio\\farol");
        ASSERT_NE(lanternMesh, nullptr);
        for (const std::string& name : lamps) {
            const btVector3 at = positionOf(named(name));
            int lanterns = 0;
            for (auto [entity, model] : EntityManager::getInstance().getComponents<ModelComponent>()) {
                const btVector3 foot = positionOf(entity);
                if (model->getMesh() != lanternMesh || std::hypot(foot.x() - at.x(), foot.z() - at.z()) > 0.5f) continue;
                ++lanterns;
                for (const Material* material : model->getMaterials())
                    EXPECT_EQ(material->emissive, nullptr) << name << "'s lantern " << entity->name << " still glows";
            }
            EXPECT_EQ(lanterns, 1) << name << " burns in a lantern";
        }
        // Once the lights have faded and the flames died down the rail still shows the lamp, dark.
        for (int i = 0; i < 20; ++i) advance();
        EXPECT_EQ(cameras().getCurrentRailId(), 3);
        int x = 0, y = 0;
        ASSERT_TRUE(onScreen(lamp, x, y)) << "the rail holds on the lantern";
        const long after = brightnessAround(frame(), width(), height(), long(y) * width() + x, 3);
        std::printf("[playthrough] the lamp's brightness before %ld and after %ld\n", before, after);
        EXPECT_LT(after * 3, before) << "the lantern on the screen has gone dark";
    }

    // The teleport's lesson as a new player meets it: up the walk to the sign that says to hold
    // the right button; held, it brings up the teleport's sign beside the walk, clear of the
    // aiming player's figure, and the sign reads that the teleport goes from shadow into shadow.
    // Back in the dark by the mausoleum, the aim finds the shadow that the chapel's wall throws
    // over the walk's west edge, and Space goes there.
    void theFirstTeleport() {
        ASSERT_TRUE(walk({{0.3f, 1, 8}}, nullptr)) << "up to the aiming lesson's sign";
        EXPECT_TRUE(signShown("t002"));
        Entity* sign = named("t003_k");
        ASSERT_NE(sign, nullptr);
        auto* board = EntityManager::getInstance().getComponent<ModelComponent>(sign);
        ASSERT_TRUE(faceToward(btVector3(0.3f, 1, 0))) << "along the walk";
        xdo("mousedown 3");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleShadow" && signShown("t003") && board->tint.w >= 1.0f; },
                              40))
            << "aiming brings up the teleport's sign";
        EXPECT_FALSE(signShown("t002"));
        readTheSign(sign, {"Right mouse", "+ Space", "teleport from shadow", "into shadow"}, 7);
        note("the teleport's sign read while aiming");
        xdo("mouseup 3");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic" && signShown("t002"); }, 40));
        ASSERT_TRUE(walk({{0, 1, 15.5f}}, nullptr)) << "back into the dark";
        EXPECT_TRUE(playerOnShadow());
        const btVector3 before = playerPosition();
        ASSERT_TRUE(faceToward(btVector3(-1.5f, 1, 13)));
        ASSERT_TRUE(aimAtTheGround()) << "the aim finds a place to go to";
        xdo("keydown space");
        ASSERT_TRUE(passUntil([&] { return playerState() == "teleporting"; }, 30)) << "space teleports";
        xdo("keyup space");
        xdo("mouseup 3");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 200));
        EXPECT_GT((playerPosition() - before).length(), 2.0f) << "the player went where it aimed";
        EXPECT_TRUE(sequenceEnds("cineSeq02", 20)) << "the teleport ends the lesson";
        note("the first teleport");
    }

    // Round the trigger past the first teleport, on the walk's east side between it and the
    // graves, into sight of the guard, whose lesson that starts; back through that trigger and on
    // to the guard, the player still hears the goddess in order: the teleport's limits, "make
    // your own shadow" with its sign, then the guard with his sign, which takes the other's place
    // for good. The trigger passed on the way back tells nothing again.
    void theLessonsComeInOrder() {
        std::vector<std::string> heard;
        bool signWithTheShadowLesson = false;
        afterEachPass = [&] {
            for (const char* line : {"st4", "st5", "st6"})
                if ((heard.empty() || heard.back() != line) && subtitleDrawn(line)) {
                    heard.push_back(line);
                    if (heard.back() == "st5") signWithTheShadowLesson = signShown("t004");
                }
        };
        const bool round = walk({{3.8f, 1, 8}, {3.8f, 1, -7}, {0, 1, -9.5f}}, [&] { return aSequenceRuns("CineSeq04"); });
        EXPECT_TRUE(round) << "round the trigger past the first teleport, in sight of the guard";
        EXPECT_TRUE(heard.empty()) << "nothing told on the way round";
        note("in sight of the guard, round the teleport's trigger");
        const bool back = round && walk({{0.3f, 1, -5}, {0, 1, 0}, {0.3f, 1, -5}, {0, 1, -9}}, nullptr);
        EXPECT_TRUE(back) << "back through that trigger and on to the guard";
        for (int i = 0; i < 400 && back && std::find(heard.begin(), heard.end(), "st6") == heard.end(); ++i) advance();
        afterEachPass = nullptr;
        ASSERT_TRUE(back);
        EXPECT_EQ(heard, (std::vector<std::string>{"st4", "st5", "st6"}))
            << "the teleport's limits, make your own shadow, then the guard";
        EXPECT_TRUE(signWithTheShadowLesson) << "the shadow's sign with its lesson";
        EXPECT_TRUE(signShown("t005")) << "the guard's sign";
        EXPECT_FALSE(signShown("t004")) << "in place of the shadow's";
        note("the lessons in order");
    }

    void theSilentKill() {
        Entity* guard = named("txu_g001");
        ASSERT_NE(guard, nullptr);
        const btVector3 at = *EntityManager::getInstance().getComponent<TransformComponent>(guard)->getPosition();
        theLessonsComeInOrder();
        if (HasFatalFailure()) return;
        // Behind him, close enough for the kill, then the left button.
        auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(guard);
        ASSERT_TRUE(walk({{at.x(), 1, at.z() + 4}, {at.x(), 1, at.z()}},
                         [&] {
                             const btVector3 p = playerPosition();
                             return std::fabs(p.x() - at.x()) + std::fabs(p.z() - at.z()) < 2.0f;
                         }))
            << "behind the guard";
        EXPECT_EQ(data->alertState, EnemyDataComponent::Calm) << "he has not noticed the player";
        xdo("click 1");
        ASSERT_TRUE(passUntil([&] { return playerState() == "silentMurder"; }, 20)) << "the left button kills";
        EXPECT_TRUE(cameras().isKillCameraShown()) << "the kill is shown by the kill camera";
        note("the silent kill");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 300));
        auto* tree = EntityManager::getInstance().getComponent<BTComponent>(guard);
        ASSERT_TRUE(passUntil([&] { return tree && dynamic_cast<BTDeadEnemy*>(tree->tree) && !data->enabled; }, 100))
            << "the guard is a corpse";
        ASSERT_TRUE(seeSubtitle("st7", 200)) << "she tells the player to hide the body";
    }

    // Shown with the hint to hide the body, the hint to call the crow stands on the old plot's
    // wall west of the walk, which hides the way out from the ground before it: from the body
    // along the wall to before the hint, the player reads the hint (on the left of the view,
    // beside the player's figure), looks along the wall toward its end, and C brings the crow,
    // which shows the way round the wall to the gate.
    void theCemeterysCrowLesson() {
        ASSERT_TRUE(walk({{-6.0f, 1, -16.5f}, {-9.5f, 1, -16.5f}}, nullptr, 600, 0.5f)) << "to before the old plot's wall";
        ASSERT_TRUE(faceToward(btVector3(-8.5f, 1, -20))) << "up the wall, the hint on the left";
        theCrowsHintShows();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(faceToward(btVector3(-2.5f, 1, -18.5f))) << "along the wall toward its end";
        theCrowShowsTheWay();
    }

    // The screen's box round the points the active camera shows, within the picture between the
    // letterbox's bars; false when it shows none of them.
    bool screenBox(const std::vector<btVector3>& points, int& left, int& top, int& right, int& bottom) {
        left = width(), top = height(), right = 0, bottom = 0;
        Camera* camera = CameraSystem::getCamera(cameras().getActiveCamera());
        for (const btVector3& point : points) {
            int x = 0, y = 0;
            if (!screenPosition(Vector3(point.x(), point.y(), point.z()), camera->viewProjection, width(), height(), x, y))
                return false;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
        left = std::max(left, 0), right = std::min(right, width() - 1);
        top = std::max(top, height() / 8), bottom = std::min(bottom, height() * 7 / 8 - 1);
        return left < right && top < bottom;
    }
    std::vector<uint32_t> cut(const std::vector<uint32_t>& picture, int left, int top, int right, int bottom) const {
        std::vector<uint32_t> part;
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                part.push_back(picture[size_t(row) * size_t(width()) + size_t(column)]);
        return part;
    }

    // While the door's scene shows the gate, its wings swing open on the screen: well into the
    // swing, the gate's opening looks other than at the same moment drawn with the wings shut.
    void theGateSwingsOpen(Entity* door) {
        EntityManager& entities = EntityManager::getInstance();
        auto* wings = entities.getComponent<AnimationComponent>(door);
        auto* placement = entities.getComponent<TransformComponent>(door);
        const CMesh* bounds = entities.getComponent<ModelComponent>(door)->getMesh();
        // The opening the shut wings fill: the door's bounds across and up, in the gate's plane.
        const btVector3 at = *placement->getPosition(), across = *placement->getSide(), up = *placement->getUp();
        const float halfWidth = bounds->boundsHalfExtents.x, halfHeight = bounds->boundsHalfExtents.y;
        const btVector3 middle = at + up * bounds->boundsCentre.y;
        std::vector<btVector3> corners;
        for (float x : {-halfWidth, halfWidth})
            for (float y : {-halfHeight, halfHeight}) corners.push_back(middle + across * x + up * y);
        int left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(passUntil(
            [&] {
                return wings->getActionTime("open") > 2.0f && screenBox(corners, left, top, right, bottom) &&
                       (right - left) * (bottom - top) > 600;
            },
            200))
            << "the scene shows the gate well into its swing";
        const std::vector<uint32_t> opened = frame();
        const float swung = wings->getActionTime("open");
        wings->removeAction("open", 0.0f);
        wings->updateAnimation(0.0f, false);
        const std::vector<uint32_t> shut = frame();
        wings->executeAction("open", 0.0f, 0.0f, 1.0f, true);
        wings->updateAnimation(swung, false);
        const size_t area = size_t(right - left + 1) * size_t(bottom - top + 1);
        const int changed =
            changedPixels(cut(opened, left, top, right, bottom), cut(shut, left, top, right, bottom), 16);
        std::printf("[playthrough] the gate's opening: %d of %zu pixels changed\n", changed, area);
        EXPECT_GT(changed, int(area / 10)) << "the wings swung out of the gate's opening";
    }

    // Walks the route, whose last point lies beyond a door off its middle, by a post, so that
    // the player ends up against the door there if nothing stops it; checks that the door's
    // scene starts there, that it stands the player before the door, on
    // the level's side and on the ground, and that the gameplay camera looks on from inside
    // the level as the screen fades.
    void throughTheDoorNearAPost(const std::vector<btVector3>& route, const std::string& scene) {
        // Where the player stood before the scene took it over.
        btVector3 standing = playerPosition();
        auto started = [&] {
            if (sequenceName() == scene) return true;
            standing = playerPosition();
            return false;
        };
        if (!walk(route, started, 300, 0.3f)) {
            ASSERT_TRUE(passUntil(started, 40)) << "the door opens for a player at it by a post";
        }
        std::printf("[playthrough] at the door at %.2f %.2f %.2f\n", standing.x(), standing.y(), standing.z());
        Entity* door = named("door");
        ASSERT_NE(door, nullptr);
        auto* wings = EntityManager::getInstance().getComponent<AnimationComponent>(door);
        ASSERT_NE(wings, nullptr) << "the door is the gate's animated wings";
        EXPECT_TRUE(wings->getCharacter()->getMixer()->getAnimationCycle().empty()) << "the gate stood shut until now";
        auto* placement = EntityManager::getInstance().getComponent<TransformComponent>(door);
        const btVector3 doorAt = *placement->getPosition(), across = *placement->getSide(), normal = *placement->getFront();
        // The level's side of the door: where the player came from.
        const float levelSide = (standing - doorAt).dot(normal) > 0 ? 1.0f : -1.0f;
        ASSERT_TRUE(passUntil([&] { return playerState() == "doorCG"; }, 20));
        const btVector3 placed = playerPosition();
        const float inFront = (placed - doorAt).dot(normal) * levelSide;
        EXPECT_GT(inFront, 1.0f) << "the player stands on the level's side of the door";
        EXPECT_LT(inFront, 5.0f) << "before it";
        EXPECT_LT(std::fabs((placed - doorAt).dot(across)), 1.0f) << "before its middle";
        EXPECT_NEAR(placed.y(), standing.y(), 0.1f) << "feet on the ground, as it stood";
        ASSERT_TRUE(seeLetterbox()) << "the door's scene on its rail";
        theGateSwingsOpen(door);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(passUntil([&] { return cameras().getFade().fadeToBlack; }, 250)) << "the screen fades to black";
        ASSERT_TRUE(passUntil([&] { return cameras().getActiveCamera() == cameras().getGameplayCamera(); }, 20));
        const Vector4 eye = CameraSystem::getCamera(cameras().getGameplayCamera())->eye;
        EXPECT_GT((btVector3(eye.x, eye.y, eye.z) - doorAt).dot(normal) * levelSide, 1.0f)
            << "the camera looks on from inside the level";
    }

    void theCemeterysDoor() {
        EXPECT_FALSE(signShown("t004")) << "the sign of the lesson the guard's took over does not come back";
        // Back past the hidden body, where the kill began, the hints of the kill go.
        ASSERT_TRUE(walk({{0.5f, 1, -19}}, nullptr)) << "past the hidden body";
        EXPECT_TRUE(passUntil([&] { return !signShown("t006") && !signShown("t007"); }, 20)) << "the hints of the kill go";
        // Down the walk, then along the gate's east side, by its post.
        throughTheDoorNearAPost({{0.5f, 1, -19}, {1.8f, 1, -23}, {2.7f, 1, -25}, {2.7f, 1, -29.5f}}, "CineSeq05");
        if (HasFatalFailure()) return;
        note("the cemetery's door");
        ASSERT_TRUE(seeSubtitle("st9", 200)) << "a second chance, over the way to the village";
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("aldea"); }, 300)) << "the village loads";
        note("the village is loaded");
    }

    // Past the checkpoint, up the street's middle to the square's house, which hides the way on
    // to the courtyard: before it the player reads the hint on its south face, and C brings the
    // crow, which shows the way round the house.
    void theCrowsLesson() {
        upTheStreetToTheSquaresHouse();
        if (HasFatalFailure()) return;
        theCrowsHintOnTheSquaresHouse();
        if (HasFatalFailure()) return;
        theCrowShowsTheWay();
    }

    void theVillage() {
        ASSERT_TRUE(seeSubtitle("st10", 200)) << "the goddess greets the village";
        ASSERT_TRUE(walk({{0, 1, 20}}, whenASequenceStarts("CineSeq06"))) << "to the checkpoint";
        ASSERT_TRUE(seeLetterbox()) << "the first camera move";
        ASSERT_TRUE(sequenceEnds("CineSeq06", 200));
        EXPECT_FALSE(playerLocked());
        note("the checkpoint");
        watchTheGuards();
        theCrowsLesson();
        if (HasFatalFailure()) return;
        // The lantern south-west of the house: its pool, drawn lit, refuses the aim.
        theLanternsPoolRefusesTheAim("luz_farol_02", btVector3(-4.0f, 0, 7.6f));
        if (HasFatalFailure()) return;
        theVillagesEastSide();
        if (HasFatalFailure()) return;
        EXPECT_FALSE(signShown("t007")) << "the crow's hint gave way to the courtyard's sign";
        EXPECT_TRUE(signShown("t013"));
        throughTheDoorNearAPost(intoTheVillagesDoor(), "CineSeq08");
        if (HasFatalFailure()) return;
        noGuardSawThePlayer();
        ASSERT_TRUE(seeSubtitle("st13", 200)) << "the last war began in the courtyard";
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("patio"); }, 300)) << "the courtyard loads";
        note("the courtyard is loaded");
    }

    // Aimed into a lantern's pool, the aim finds no place to go there, and the ground beside its
    // mark shows lit on the screen: the frame against the same one with the lantern's light off.
    void theLanternsPoolRefusesTheAim(const std::string& lantern, const btVector3& inThePool) {
        auto* light = EntityManager::getInstance().getComponent<LightComponent>(named(lantern));
        ASSERT_NE(light, nullptr) << lantern;
        ShadowActionsComponent* aim = automaton()->shadowActions;
        ASSERT_TRUE(aimTheMarkAt(inThePool, 0.5f)) << "the aim falls in the lantern's pool";
        EXPECT_FALSE(aim->targetFound) << "no teleport into the lantern's light";
        // Half a metre from the mark toward the player, clear of the mark and the reticle.
        const btVector3 mark = aim->aimPoint, player = playerPosition();
        const btVector3 beside = mark + btVector3(player.x() - mark.x(), 0, player.z() - mark.z()).normalized() * 0.5f;
        int x = 0, y = 0;
        ASSERT_TRUE(onScreen(beside, x, y));
        const std::vector<uint32_t> lit = frame();
        light->enabled = false;
        const std::vector<uint32_t> unlit = frame();
        light->enabled = true;
        const long centre = long(y) * width() + x;
        EXPECT_GT(brightnessAround(lit, width(), height(), centre, 2),
                  brightnessAround(unlit, width(), height(), centre, 2) + lanternLightOnASpot)
            << "the pool shows lit";
        xdo("mouseup 3");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 100));
        note("the lantern's pool refuses the aim");
    }

    // Where the characters (the player, the guards) stand on the screen: the box round each figure.
    struct ScreenBox {
        int left, top, right, bottom;
    };
    std::vector<ScreenBox> figuresOnScreen() {
        const Matrix& viewProjection = CameraSystem::getCamera(cameras().getActiveCamera())->viewProjection;
        std::vector<ScreenBox> boxes;
        for (auto [entity, character] : EntityManager::getInstance().getComponents<CharacterControllerComponent>()) {
            if (!entity->active) continue;
            const btVector3 at = positionOf(entity);
            ScreenBox box{width(), height(), -1, -1};
            bool behind = false;
            for (float dx : {-0.7f, 0.7f})
                for (float dy : {-1.0f, 1.2f})
                    for (float dz : {-0.7f, 0.7f}) {
                        int column = 0, row = 0;
                        if (!screenPosition(Vector3(at.x() + dx, at.y() + dy, at.z() + dz), viewProjection, width(),
                                            height(), column, row)) {
                            behind = true;
                            continue;
                        }
                        box = {std::min(box.left, column), std::min(box.top, row), std::max(box.right, column),
                               std::max(box.bottom, row)};
                    }
            // A figure reaching behind the camera may cover any of the screen.
            if (behind) box = {0, 0, width(), height()};
            if (box.right >= 0) boxes.push_back(box);
        }
        return boxes;
    }

    // The ground the player sees shows the moon's shadows where the game counts them: each spot of
    // the ground in view where a player's feet would be on shadow takes no moonlight on the
    // screen, and each moonlit spot takes it (the frame against the same frame with the ground's
    // baked light taken away). Spots are taken within ten metres of the camera, in its sight, off
    // the characters' figures, out of the lanterns' and braziers' light, and well inside the dark
    // or the moonlight: the count is the same all round a spot for as far as a pixel or two of
    // the screen reaches across the ground there.
    void theGroundInViewShowsTheMoonsShadows() {
        LightManager& lights = LightManager::getInstance();
        auto moonlit = [&](float x, float z) { return lights.isLitByDirectionalLight(feetStandingAt(x, 0, z)); };
        const Vector4& eyeAt = CameraSystem::getCamera(cameras().getActiveCamera())->eye;
        const btVector3 eye(eyeAt.x, eyeAt.y, eyeAt.z);
        const std::vector<ScreenBox> figures = figuresOnScreen();
        struct Spot {
            int x, y;
        };
        std::vector<Spot> dark, lit;
        for (float dz = -10.0f; dz <= 10.0f; dz += 0.25f)
            for (float dx = -10.0f; dx <= 10.0f; dx += 0.25f) {
                const btVector3 ground(std::round(eye.x()) + dx, 0, std::round(eye.z()) + dz);
                const float distance = ground.distance(eye);
                const long pixel = distance > 10.0f ? -1 : pixelShowing(Vector3(ground.x(), 0, ground.z()), width(), height());
                const int x = int(pixel % width()), y = int(pixel / width());
                if (pixel < 0 || x < 2 || x >= width() - 2 || y < 2 || y >= height() - 2) continue;
                bool onAFigure = false;
                for (const ScreenBox& box : figures)
                    onAFigure = onAFigure || (x > box.left - 6 && x < box.right + 6 && y > box.top - 6 && y < box.bottom + 6);
                if (onAFigure || lights.isLitByPointLight(feetStandingAt(ground.x(), 0, ground.z()), 0.0f) ||
                    PhysicsSystem::getInstance().rayTest(eye, ground + btVector3(0, 0.05f, 0), PhysicsSystem::sightRayMask))
                    continue;
                const float reach = std::max(0.5f, 0.03f * distance * distance / std::max(0.3f, eye.y()));
                const bool here = moonlit(ground.x(), ground.z());
                bool clear = true;
                for (float ox : {-reach, 0.0f, reach})
                    for (float oz : {-reach, 0.0f, reach}) clear = clear && moonlit(ground.x() + ox, ground.z() + oz) == here;
                if (clear) (here ? lit : dark).push_back(Spot{x, y});
            }
        ASSERT_GE(dark.size(), 3u) << "dark ground in view";
        ASSERT_GE(lit.size(), 3u) << "and moonlit ground";
        const std::vector<uint32_t> baked = frame();
        std::vector<uint32_t> withoutBakedLight;
        {
            BakedLightTakenAway taken;
            withoutBakedLight = frame();
        }
        auto moonlight = [&](const Spot& spot) {
            const long centre = long(spot.y) * width() + spot.x;
            return brightnessAround(baked, width(), height(), centre, 1) -
                   brightnessAround(withoutBakedLight, width(), height(), centre, 1);
        };
        for (const Spot& spot : dark)
            EXPECT_EQ(moonlight(spot), 0) << "no moonlight on the dark ground at pixel " << spot.x << ", " << spot.y;
        for (const Spot& spot : lit)
            EXPECT_GT(moonlight(spot), moonlightOnASpot) << "the moonlight shows at pixel " << spot.x << ", " << spot.y;
        note("the moon's shadows show where they count");
    }

    // Summoned with C where the way out is hidden (by a wall in the cemetery, a house in the
    // village, the fountain in the courtyard), the crow shows up beside the player, flies off
    // along the way and vanishes again.
    void theCrowShowsTheWay() {
        Entity* crow = World::getInstance()->crow;
        ASSERT_NE(crow, nullptr);
        ASSERT_FALSE(crow->active) << "until it is summoned";
        tapKeys("c");
        ASSERT_TRUE(passUntil([&] { return crow->active; }, 50)) << "C summons the crow";
        auto* place = EntityManager::getInstance().getComponent<TransformComponent>(crow);
        const btVector3 start = *place->getPosition();
        for (int i = 0; i < 3; ++i) advance();
        // The same moment drawn with and without the crow.
        const std::vector<uint32_t> withCrow = frame();
        crow->active = false;
        const std::vector<uint32_t> withoutCrow = frame();
        crow->active = true;
        EXPECT_GT(changedPixels(withCrow, withoutCrow, 16), 40) << "the crow is drawn in the game window";
        float flown = 0;
        ASSERT_TRUE(passUntil(
            [&] {
                flown = std::max(flown, (*place->getPosition() - start).length());
                return !crow->active;
            },
            200))
            << "it vanishes at the end of its flight";
        EXPECT_GT(flown, 4.0f) << "it flew off along its path";
        note("the crow showed the way");
    }

    // The courtyard with all its guards in play, under a low moon: in the dark under the south
    // wall and up the western arcade, a kill from behind, a shadow and a teleport by the door; from
    // the way in to the door's scene none of them has the player within its eyes' reach, whatever
    // their rounds, and none grows suspicious.
    void theCourtyard() {
        watchTheGuards();
        theCrowShowsTheWay();
        if (HasFatalFailure()) return;
        // From the way in, in the dark under the south wall: the moonlit courtyard ahead.
        theGroundInViewShowsTheMoonsShadows();
        if (HasFatalFailure()) return;
        theCourtyardsWesternArcade();
        if (HasFatalFailure()) return;
        throughTheDoorNearAPost(intoTheCourtyardsDoorFromTheWest(), "CineSeq09");
        if (HasFatalFailure()) return;
        noGuardSawThePlayer();
        note("the courtyard's door");
        ASSERT_TRUE(seeSubtitle("st14", 400)) << "this is just the beginning";
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("cementerio"); }, 400)) << "back to the cemetery";
        note("back in the cemetery");
    }

    void theClosingScene() {
        ASSERT_TRUE(sequenceRuns("CineSeq10", 20)) << "the closing scene starts with the level";
        EXPECT_FALSE(named("trigger001")->active) << "the birth waits for the end of the credits";
        ASSERT_TRUE(seeLetterbox()) << "the names on the stones";
        ASSERT_TRUE(passUntil([&] { return cameras().getCredits().on; }, 600)) << "the credits start";
        bool seen = false;
        for (int i = 0; i < 300 && !seen; ++i) {
            advance();
            seen = i % 5 == 0 && creditsPixels(frame()) > 300;
        }
        ASSERT_TRUE(seen) << "the credits roll over the screen";
        note("the credits");
        ASSERT_TRUE(seeSubtitle("st15", 600)) << "she will be waiting";
        // From here until the new title stands, every frame comes from the rails, the player not
        // drawn.
        int framesFromTheGameplayCamera = 0, framesWithThePlayer = 0, frames = 0;
        auto watchingBefore = afterEachPass;
        afterEachPass = [&] {
            if (watchingBefore) watchingBefore();
            frames += 1;
            framesFromTheGameplayCamera += !cameras().isRailCameraActive();
            framesWithThePlayer += player()->active;
        };
        ASSERT_TRUE(sequenceRuns("cineSeq01", 100)) << "the story begins anew";
        ASSERT_TRUE(passUntil([&] { return cameras().getTitleLogo().shown && titleOnScreen(frame()); }, 200))
            << "with its title";
        afterEachPass = watchingBefore;
        EXPECT_GT(frames, 0);
        EXPECT_EQ(framesFromTheGameplayCamera, 0) << "of " << frames << " frames until the new title";
        EXPECT_EQ(framesWithThePlayer, 0) << "of " << frames << " frames until the new title";
        note("the story begins anew");
    }

    // Each level's first frame: the cemetery's, at the start and for the closing scene, from the
    // story's rails, the player not drawn; the village's and the courtyard's from the gameplay
    // camera, behind the player.
    void theLevelsFirstFrames() {
        const std::vector<std::string> levels = {"cementerio", "aldea", "patio", "cementerio"};
        ASSERT_EQ(firstFrames.size(), levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            const FirstFrame& first = firstFrames[i];
            SCOPED_TRACE("load " + std::to_string(i + 1) + ", " + levels[i]);
            EXPECT_EQ(first.level, levels[i]);
            if (levels[i] == "cementerio") {
                EXPECT_TRUE(first.fromRailCamera);
                EXPECT_FALSE(first.playerDrawn);
                EXPECT_GT(first.eyeToPlayer, 10.0f);
            } else {
                EXPECT_TRUE(first.fromGameplayCamera);
                EXPECT_TRUE(first.playerDrawn);
                EXPECT_LT(first.eyeToPlayer, 5.0f);
            }
        }
    }
};

TEST_F(Playthrough, TheWholeStoryFromTheLauncherToTheCreditsAndAgain) {
    using Step = void (Playthrough::*)();
    for (Step step : {&Playthrough::theLauncherStartsTheGame, &Playthrough::theIntro, &Playthrough::theGoddessGivesThePowers,
                      &Playthrough::theFirstTeleport, &Playthrough::theSilentKill, &Playthrough::theCemeterysCrowLesson,
                      &Playthrough::theCemeterysDoor,
                      &Playthrough::theVillage, &Playthrough::theCourtyard, &Playthrough::theClosingScene,
                      &Playthrough::theLevelsFirstFrames}) {
        (this->*step)();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
