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
// the village is played with its guards: in the shadows of its houses, with a kill from behind,
// a shadow and a teleport, on a way where none of them sees the player whatever their rounds.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTDeadEnemy.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/player/AUTPlayer.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "graphics/camera/CameraSystem.h"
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
    // Passes, looking at a frame every few, until the subtitle is up and drawn.
    bool seeSubtitle(const std::string& name, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (cameras().getSubtitles().currentSubtitle == name && cameras().getSubtitles().currentAlpha >= 255 &&
                subtitlePixels(frame()) > 150)
                return true;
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
        ASSERT_TRUE(seeSubtitle("st2", 200));
        ASSERT_TRUE(seeSubtitle("st3", 300)) << "she gives the powers";
        ASSERT_TRUE(passUntil([&] { return sequenceStep() == "tutorialTeleport"; }, 300));
        auto* life = EntityManager::getInstance().getComponent<PlayerControllerComponent>(player());
        EXPECT_TRUE(life->regenerationEnabled) << "the shadow recharges from now on";
        EXPECT_FALSE(playerLocked());
        EXPECT_EQ(cameras().getActiveCamera(), cameras().getGameplayCamera());
        note("the powers are given");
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

    void theSilentKill() {
        Entity* guard = named("txu_g001");
        ASSERT_NE(guard, nullptr);
        const btVector3 at = *EntityManager::getInstance().getComponent<TransformComponent>(guard)->getPosition();
        ASSERT_TRUE(walk({{0, 1, -9.5f}}, whenASequenceStarts("CineSeq04"))) << "in sight of the first guard";
        ASSERT_TRUE(seeSubtitle("st6", 100)) << "she points at the guard";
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

    void theCemeterysDoor() {
        ASSERT_TRUE(walk({{0.5f, 1, -19}, {0, 1, -27.5f}}, whenASequenceStarts("CineSeq05"))) << "to the gate";
        note("the cemetery's door");
        EXPECT_TRUE(passUntil([&] { return playerState() == "doorCG"; }, 20));
        ASSERT_TRUE(seeSubtitle("st9", 200)) << "a second chance, over the way to the village";
        ASSERT_TRUE(passUntil([&] { return currentLevelIs("aldea"); }, 300)) << "the village loads";
        note("the village is loaded");
    }

    void theVillage() {
        ASSERT_TRUE(seeSubtitle("st10", 200)) << "the goddess greets the village";
        watchTheGuards();
        ASSERT_TRUE(walk({{0, 1, 20}}, whenASequenceStarts("CineSeq06"))) << "to the checkpoint";
        ASSERT_TRUE(seeLetterbox()) << "the first camera move";
        ASSERT_TRUE(sequenceEnds("CineSeq06", 200));
        EXPECT_FALSE(playerLocked());
        note("the checkpoint");
        ASSERT_TRUE(walk({{0, 1, 2}}, whenASequenceStarts("CineSeq07"))) << "down the street";
        ASSERT_TRUE(seeLetterbox()) << "the second camera move, to the courtyard's gate";
        pastTheVillagesGuards();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(sequenceEnds("CineSeq07", 200));
        note("the courtyard's gate is shown");
        ASSERT_TRUE(walk({{0, 1, -37.5f}}, whenASequenceStarts("CineSeq08"))) << "to the courtyard's door";
        EXPECT_TRUE(passUntil([&] { return playerState() == "doorCG"; }, 20));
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

    // Up the street's east side in the shadow of its houses, past the fence between two of them,
    // to where the shadow ends: from there to the courtyard's wall the street is in the
    // moonlight and in sight of the gate's guards. A shadow grown there, a teleport into it, and
    // on in the shadow of the wall, behind the guards, to a step from the door's trigger.
    void theWayToTheGate() {
        ASSERT_TRUE(walk({{6.5f, 1, -18}, {7.2f, 1, -21}, {7.2f, 1, -23.5f}, {6.4f, 1, -26}, {6.4f, 1, -27.8f}}, nullptr,
                         600, 0.4f))
            << "up the dark side of the street";
        EXPECT_TRUE(playerOnShadow()) << "in the dark";
        const btVector3 cover(7.0f, 0, -32.5f);
        ASSERT_TRUE(aimAt(cover, 0.75f, false)) << "the aim finds the lit street before the gate";
        ASSERT_TRUE(growAShadow(2.0f)) << "the left button grows a shadow there";
        note("a shadow before the gate");
        ASSERT_TRUE(aimAt(cover, 0.75f, true)) << "the aim finds the shadow";
        ASSERT_TRUE(teleport()) << "space teleports into it";
        EXPECT_LT((playerPosition() - btVector3(cover.x(), playerPosition().y(), cover.z())).length(), 1.5f);
        EXPECT_TRUE(playerOnShadow()) << "in the shadow grown there";
        note("the teleport into it");
        ASSERT_TRUE(walk({{7.6f, 1, -35}, {7.6f, 1, -37.5f}, {3.0f, 1, -38.8f}}, nullptr, 600, 0.5f))
            << "in the wall's shadow, behind the gate's guards";
        EXPECT_TRUE(playerOnShadow()) << "in the dark";
        noGuardSawThePlayer();
    }

    // Once the second camera move gives the player back its camera, past the village's guards to
    // the courtyard's door, unseen.
    void pastTheVillagesGuards() {
        ASSERT_TRUE(sequenceEnds("CineSeq07", 200));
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
        ASSERT_TRUE(walk({{-3, 1, 3}, {-3, 1, -3}, {0, 1, -17.5f}}, whenASequenceStarts("CineSeq09")))
            << "to the door out";
        note("the courtyard's door");
        ASSERT_TRUE(seeLetterbox()) << "the way out on the rail";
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
