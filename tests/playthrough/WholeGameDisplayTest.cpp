// The whole story played through, as a player plays it, from the launcher to the credits and
// the new start after them: the intro in the cemetery, the goddess giving the powers, the first
// teleport, the silent kill of the first guard, the cemetery's door, the village and its
// sequences, the courtyard's door and the closing scene. Every step is checked on the screen
// (letterbox, subtitles, credits) and in the game's state; the test stops at the first step
// that is not reached.
//
// Only one kind of step uses the developer console (typed with real keys): getting past the
// guards of the courtyard unseen takes a player's skill, so they are taken out of play by a
// console line before the walk. The guard of the cemetery is killed as a player kills him, and
// the village is played with its guards: in the shadows of its houses and out of its lanterns'
// pools, with a kill from behind, a shadow and a teleport, on a way where none of them sees the
// player whatever their rounds.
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
#include "core/script/FadeManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/cinematics/CinematicSequence.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowActionsComponent.h"
#include "graphics/camera/Camera.h"
#include "graphics/camera/CameraSystem.h"
#include "graphics/fx/LightComponent.h"
#include "graphics/mesh/MeshCache.h"
#include "graphics/render/Material.h"
#include "graphics/render/ModelComponent.h"
#include "platform/math/VectorTransforms.h"
#include "playthrough/WholeGame.h"
#include "support/PixelDifference.h"
#include "support/XWindows.h"

namespace {

CameraSystem& cameras() { return CameraSystem::getInstance(); }

class Playthrough : public WholeGame {
public:
    void note(const char* what) {
        std::printf("[playthrough] %s (game time %.1f s, %s, at %.1f %.1f)\n", what, (now - 1000) / 1000.0,
                    World::getInstance()->levelName.c_str(), playerPosition().x(), playerPosition().z());
        std::fflush(stdout);
    }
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
    bool seeLetterbox(int limit = 100) {
        for (int i = 0; i < limit; ++i) {
            if (cameras().isRailCameraActive() && letterboxShown(frame())) return true;
            advance();
        }
        return false;
    }
    bool sequenceRuns(const std::string& root, int limit = 100) {
        return passUntil([&] { return sequenceName() == root; }, limit);
    }
    bool sequenceEnds(const std::string& root, int limit) {
        return passUntil([&] { return sequenceName() != root; }, limit);
    }
    std::function<bool()> whenASequenceStarts(const std::string& root) {
        return [this, root] { return sequenceName() == root; };
    }

    // A tutorial sign is faded in (the keyboard's sign: no gamepad is connected).
    bool signShown(const std::string& sign) {
        Entity* entity = named(sign + "_k");
        if (!entity) return false;
        const auto& signs = FadeManager::getInstance().signs;
        auto entry = signs.find(entity->id);
        return entry != signs.end() && entry->second;
    }

    // Where the active camera shows the point, when it shows it between the letterbox's bars.
    bool onScreen(const btVector3& point, int& x, int& y) {
        Camera* camera = CameraSystem::getCamera(cameras().getActiveCamera());
        const Vector3 at(point.x(), point.y(), point.z());
        Vector4 p;
        vec3Transform(&p, &at, &camera->viewProjection);
        if (p.w <= 0) return false;
        x = int((p.x / p.w + 1) * 0.5f * float(width()));
        y = int((1 - p.y / p.w) * 0.5f * float(height()));
        return x >= 8 && x < width() - 8 && y >= height() / 8 + 8 && y < height() * 7 / 8 - 8;
    }
    // The summed brightness of the three channels over the square of pixels round (x, y).
    long brightnessAround(const std::vector<uint32_t>& picture, int x, int y, int half) const {
        long sum = 0;
        for (int row = y - half; row <= y + half; ++row)
            for (int column = x - half; column <= x + half; ++column) {
                const uint32_t c = picture[size_t(row) * size_t(width()) + size_t(column)];
                sum += channel(c, 16) + channel(c, 8) + channel(c, 0);
            }
        return sum;
    }

    // The skill step: the level's guards taken out of play from the console.
    void takeOutOfPlay(std::initializer_list<const char*> guards) {
        for (const char* guard : guards) {
            ASSERT_TRUE(typeConsoleLine("lh:disableEntity(\"" + std::string(guard) + "\")")) << guard;
            EXPECT_FALSE(named(guard)->active) << guard;
        }
    }

    void theLauncherStartsTheGame() {
        // 640 x 480 (one up from 800 x 600), English subtitles, debugging allowed; then Start.
        ASSERT_TRUE(startFromTheLauncher("Up Tab Tab Tab Down Tab Tab Tab Tab Down Return"))
            << "the launcher's Start opened the game window";
        EXPECT_EQ(application.width, 640);
        EXPECT_EQ(application.subtitles, 1);
        EXPECT_EQ(application.debug, 1);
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
        const long before = brightnessAround(lit, litX, litY, 3);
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
        const long after = brightnessAround(frame(), x, y, 3);
        std::printf("[playthrough] the lamp's brightness before %ld and after %ld\n", before, after);
        EXPECT_LT(after * 3, before) << "the lantern on the screen has gone dark";
    }

    void theFirstTeleport() {
        const btVector3 before = playerPosition();
        // Toward the shadow that the chapel's wall throws over the walk's west edge.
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
        ASSERT_TRUE(walk({{0, 1, -1}}, whenASequenceStarts("CineSeq03"))) << "on past the first teleport";
        ASSERT_TRUE(seeSubtitle("st4", 100)) << "she explains the teleport's limits";
    }

    // Walked straight on from the teleport's limits into sight of the guard, the player still
    // hears the goddess out in order: "make your own shadow" with its sign, then the guard with
    // his sign, which takes the other's place.
    void theLessonsComeInOrder() {
        std::vector<std::string> heard;
        bool signWithTheShadowLesson = false;
        for (int i = 0; i < 400 && std::find(heard.begin(), heard.end(), "st6") == heard.end(); ++i) {
            for (const char* line : {"st5", "st6"})
                if ((heard.empty() || heard.back() != line) && subtitleDrawn(line)) {
                    heard.push_back(line);
                    if (heard.back() == "st5") signWithTheShadowLesson = signShown("t004");
                }
            advance();
        }
        EXPECT_EQ(heard, (std::vector<std::string>{"st5", "st6"})) << "make your own shadow, then the guard";
        EXPECT_TRUE(signWithTheShadowLesson) << "the shadow's sign with its lesson";
        EXPECT_TRUE(signShown("t005")) << "the guard's sign";
        EXPECT_FALSE(signShown("t004")) << "in place of the shadow's";
        note("the lessons in order");
    }

    void theSilentKill() {
        Entity* guard = named("txu_g001");
        ASSERT_NE(guard, nullptr);
        const btVector3 at = *EntityManager::getInstance().getComponent<TransformComponent>(guard)->getPosition();
        ASSERT_TRUE(walk({{0, 1, -9.5f}}, whenASequenceStarts("CineSeq04"))) << "in sight of the first guard";
        theLessonsComeInOrder();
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
        ASSERT_TRUE(passUntil([&] { return cameras().getFade().fadeToBlack; }, 250)) << "the screen fades to black";
        ASSERT_TRUE(passUntil([&] { return cameras().getActiveCamera() == cameras().getGameplayCamera(); }, 20));
        const Vector4 eye = CameraSystem::getCamera(cameras().getGameplayCamera())->eye;
        EXPECT_GT((btVector3(eye.x, eye.y, eye.z) - doorAt).dot(normal) * levelSide, 1.0f)
            << "the camera looks on from inside the level";
    }

    void theCemeterysDoor() {
        EXPECT_FALSE(signShown("t004")) << "the sign of the lesson the guard's took over does not come back";
        // Down the walk, then along the gate's east side, by its post.
        throughTheDoorNearAPost({{0.5f, 1, -19}, {1.8f, 1, -23}, {2.7f, 1, -25}, {2.7f, 1, -29.5f}}, "CineSeq05");
        if (HasFatalFailure()) return;
        note("the cemetery's door");
        ASSERT_TRUE(seeSubtitle("st9", 200)) << "a second chance, over the way to the village";
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("aldea"); }, 300)) << "the village loads";
        note("the village is loaded");
    }

    // Past the checkpoint the street shows the hint to call the crow, drawn on the screen.
    void theCrowsHintShows() {
        Entity* sign = named("t007_k");
        if (!sign) {
            ADD_FAILURE() << "the village has the sign";
            return;
        }
        EXPECT_TRUE(signShown("t007"));
        ASSERT_TRUE(passUntil([&] { return sign->active; }, 20));
        const std::vector<uint32_t> withSign = frame();
        sign->active = false;
        const std::vector<uint32_t> withoutSign = frame();
        sign->active = true;
        EXPECT_GT(changedPixels(withSign, withoutSign, 16), 40) << "the sign is drawn in the game window";
    }

    void theVillage() {
        ASSERT_TRUE(seeSubtitle("st10", 200)) << "the goddess greets the village";
        watchTheGuards();
        ASSERT_TRUE(walk({{0, 1, 20}}, whenASequenceStarts("CineSeq06"))) << "to the checkpoint";
        ASSERT_TRUE(seeLetterbox()) << "the first camera move";
        ASSERT_TRUE(sequenceEnds("CineSeq06", 200));
        EXPECT_FALSE(playerLocked());
        note("the checkpoint");
        theCrowsHintShows();
        ASSERT_TRUE(walk({{0, 1, 2}}, whenASequenceStarts("CineSeq07"))) << "down the street";
        ASSERT_TRUE(seeLetterbox()) << "the second camera move, to the courtyard's gate";
        ASSERT_TRUE(sequenceEnds("CineSeq07", 200));
        EXPECT_FALSE(signShown("t007")) << "the crow's hint gives way to the courtyard's sign";
        EXPECT_TRUE(signShown("t013"));
        note("the courtyard's gate is shown");
        pastTheVillagesGuards();
        if (HasFatalFailure()) return;
        throughTheDoorNearAPost({{0.8f, 1, -37}, {1.5f, 1, -39.6f}}, "CineSeq08");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(seeSubtitle("st13", 200)) << "the last war began in the courtyard";
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("patio"); }, 300)) << "the courtyard loads";
        note("the courtyard is loaded");
    }

    std::map<std::string, int> highestAlert;
    std::vector<std::string> inSight;

    // From now on: the highest alert each guard of the level reaches while it is in play, and the
    // moments the player spends within reach of a guard's eyes, inside its wide view and its range
    // (walls or not), but for the guard it is killing.
    void watchTheGuards() {
        highestAlert.clear();
        inSight.clear();
        afterEachPass = [this] {
            const btVector3 at = playerPosition();
            const bool killing = playerState() == "silentMurder";
            for (auto [entity, data] : EntityManager::getInstance().getComponents<EnemyDataComponent>()) {
                if (!entity->active || !data->enabled || (killing && entity == automaton()->killTarget)) continue;
                highestAlert[entity->name] = std::max(highestAlert[entity->name], data->alertState);
                if (withinTheEyesOf(entity))
                    inSight.push_back(entity->name + " at (" + std::to_string(at.x()) + ", " + std::to_string(at.z()) + ")");
            }
        };
    }
    // None of the guards watched had the player within its eyes' reach, nor grew suspicious.
    void noGuardSawThePlayer() {
        afterEachPass = nullptr;
        EXPECT_FALSE(highestAlert.empty());
        for (const auto& [guard, alert] : highestAlert) EXPECT_EQ(alert, EnemyDataComponent::Calm) << guard;
        EXPECT_EQ(inSight.size(), 0u) << "in a guard's sight first: " << (inSight.empty() ? "" : inSight.front());
    }

    // The watcher past the crossroads stands in the shadow of the street's east side, looking up
    // the street to the gate: the player crosses the lit crossroads behind his back, comes up
    // behind him through the dark and kills him there, and the shadows take his body.
    void theWatchersShadowKill() {
        Entity* guard = named("aldea_vigia");
        ASSERT_NE(guard, nullptr);
        const btVector3 at = positionOf(guard);
        auto* data = EntityManager::getInstance().getComponent<EnemyDataComponent>(guard);
        ASSERT_TRUE(walk({{3, 1, -3}, {at.x(), 1, at.z() + 5}, {at.x(), 1, at.z()}},
                         [&] {
                             const btVector3 p = playerPosition();
                             return std::fabs(p.x() - at.x()) + std::fabs(p.z() - at.z()) < 2.0f;
                         }))
            << "behind the watcher";
        EXPECT_TRUE(playerOnShadow()) << "in the dark";
        EXPECT_EQ(data->alertState, EnemyDataComponent::Calm) << "he has not noticed the player";
        xdo("click 1");
        ASSERT_TRUE(passUntil([&] { return playerState() == "silentMurder"; }, 20)) << "the left button kills";
        EXPECT_TRUE(cameras().isKillCameraShown());
        note("the watcher's shadow kill");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 300));
        ASSERT_TRUE(passUntil([&] { return !guard->active; }, 100)) << "the shadows take the body";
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
        EXPECT_GT(brightnessAround(lit, x, y, 2), brightnessAround(unlit, x, y, 2) + 25 * 20) << "the pool shows lit";
        xdo("mouseup 3");
        ASSERT_TRUE(passUntil([&] { return playerState() == "idleBasic"; }, 100));
        note("the lantern's pool refuses the aim");
    }

    // Up the street's east side in the shadow of its houses, past the fence between two of them,
    // to where the shadow ends: ahead, before the courtyard's wall, the lantern's pool lies over
    // the east of the street and the rest of it is in the moonlight and in sight of the gate's
    // guards. A shadow grown in the street's middle past the pool, a teleport into it, and on in
    // the shadow of the wall, between the guards, to a step from the door's trigger.
    void theWayToTheGate() {
        ASSERT_TRUE(walk({{6.5f, 1, -18}, {7.2f, 1, -21}, {7.2f, 1, -23.5f}, {6.4f, 1, -26}, {6.4f, 1, -28.3f}}, nullptr,
                         600, 0.4f))
            << "up the dark side of the street";
        EXPECT_TRUE(playerOnShadow()) << "in the dark";
        theLanternsPoolRefusesTheAim("luz_farol_03", btVector3(4.5f, 0, -30.5f));
        if (HasFatalFailure()) return;
        const btVector3 cover(0.0f, 0, -32.0f);
        ASSERT_TRUE(aimAt(cover, 0.75f, false)) << "the aim finds the moonlit street past the lantern's pool";
        ASSERT_TRUE(growAShadow(2.5f)) << "the left button grows a shadow there";
        note("a shadow before the gate");
        ASSERT_TRUE(aimAt(cover, 0.75f, true)) << "the aim finds the shadow";
        ASSERT_TRUE(teleport()) << "space teleports into it";
        EXPECT_LT((playerPosition() - btVector3(cover.x(), playerPosition().y(), cover.z())).length(), 1.5f);
        EXPECT_TRUE(playerOnShadow()) << "in the shadow grown there";
        note("the teleport into it");
        ASSERT_TRUE(walk({{0.0f, 1, -34.6f}}, nullptr, 600, 0.4f)) << "into the wall's shadow, between the gate's guards";
        EXPECT_TRUE(playerOnShadow()) << "in the dark";
        noGuardSawThePlayer();
    }

    // Once the second camera move gives the player back its camera, past the village's guards to
    // the courtyard's door, unseen.
    void pastTheVillagesGuards() {
        theWatchersShadowKill();
        if (HasFatalFailure()) return;
        theWayToTheGate();
    }

    // Summoned with C where the fountain hides the way out, the crow shows up beside the player,
    // flies off along the way and vanishes again.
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

    void theCourtyard() {
        takeOutOfPlay({"patio_fuente", "patio_columnas", "patio_oeste", "patio_puerta_a", "patio_puerta_b"});
        if (HasFatalFailure()) return;
        theCrowShowsTheWay();
        if (HasFatalFailure()) return;
        // Round the fountain, on its west side.
        throughTheDoorNearAPost({{-3, 1, 3}, {-3, 1, -3}, {-1.7f, 1, -12}, {-1.7f, 1, -19.6f}}, "CineSeq09");
        if (HasFatalFailure()) return;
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
        ASSERT_TRUE(sequenceRuns("cineSeq01", 100)) << "the story begins anew";
        ASSERT_TRUE(passUntil([&] { return cameras().getTitleLogo().shown; }, 200)) << "with its title";
        note("the story begins anew");
    }
};

TEST_F(Playthrough, TheWholeStoryFromTheLauncherToTheCreditsAndAgain) {
    using Step = void (Playthrough::*)();
    for (Step step : {&Playthrough::theLauncherStartsTheGame, &Playthrough::theIntro, &Playthrough::theGoddessGivesThePowers,
                      &Playthrough::theFirstTeleport, &Playthrough::theSilentKill, &Playthrough::theCemeterysDoor,
                      &Playthrough::theVillage, &Playthrough::theCourtyard, &Playthrough::theClosingScene}) {
        (this->*step)();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
