// The story's cinematic sequences in the sample levels, each step against its time, rail, voice,
// subtitle, sign and lock, through the World's update with a driven clock.
#include "gameplay/cinematics/SequenceTimeline.h"

#include "core/entity/TransformComponent.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGoddess.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "graphics/character/AnimationComponent.h"
#include "gameplay/player/PlayerControllerComponent.h"
#include "gameplay/player/ShadowComponent.h"
#include "graphics/fx/ParticleEffectComponent.h"
#include "graphics/render/ModelComponent.h"
#include "graphics/render/TextureManager.h"

using namespace sequence_timeline;

namespace {

constexpr int enterKey = 13;
constexpr int spaceKey = 32;

class CinematicSequences : public SequenceTimeline {};

TEST_F(CinematicSequences, TheBirthWaitsForTheStartThenRunsItsRailsAndFreesThePlayer) {
    enter("cementerio");
    start(1);
    auto* life = entities().getComponent<PlayerControllerComponent>(world().player);
    ASSERT_NE(life, nullptr);
    EXPECT_FLOAT_EQ(life->life, 0.1f);
    EXPECT_FALSE(life->regenerationEnabled);
    EXPECT_TRUE(cameras().isRailPaused());

    // No start for two seconds: rail 1 stands paused; then Enter, held on, starts it once.
    runFor(1.875f);
    EXPECT_EQ(cameras().getCurrentRailId(), 1);
    runFor(40.0f, [this](float t) {
        if (t >= 2.0f && t <= 3.0f) input().onKeyPressed(enterKey);
        if (t == 2.125f) {
            EXPECT_FALSE(cameras().isRailPaused());
            int shrinking = 0;
            for (auto [entity, volume] : entities().getComponents<ShadowComponent>())
                if (volume->radius <= 2.5f && volume->radius > 2.0f) ++shrinking;
            EXPECT_EQ(shrinking, 1) << "a shrinking volume of radius 2.5 under the player";
        }
    });
    expectTimeline({
        {"rail 1", 0}, {"locked 1", 0}, {"player 0", 0}, {"intro lock 1", 0},
        {"-> cineCam1", 0.125f},
        // The logo once the fade-in from black is over (255 at 200 a second, one frame late).
        {"logo 1", 1.5f},
        {"play intro", 2.0f}, {"logo 0", 2.0f},
        // The bars come in once the rail moves, and go once no rail runs.
        {"letterbox 1", 2.0f},
        {"rail 2"},
        {"-> playerBirth", 0.125f, "rail 2"}, {"player 1", 0.125f, "rail 2"}, {"state reborn", 0.125f, "rail 2"},
        {"rail -1"},
        {"-> die", 0.125f, "rail -1"}, {"play come_closer"}, {"subtitle st1 3"}, {"sign t001 on"}, {"locked 0"},
        {"intro lock 0"}, {"letterbox 0"},
        {"gone", 0.25f, "-> die"},
    });
    EXPECT_FLOAT_EQ(SoundSystem::getInstance().findSoundInstance("intro")->targetVolume, 0.5f);
    EXPECT_FALSE(life->regenerationEnabled) << "the goddess gives the regeneration back";
}

TEST_F(CinematicSequences, TheGoddessPutsOutTheLanternGivesThePowersAndTeachesTheTeleport) {
    enter("cementerio");
    watchedEntities = {"volume_light022", "volume_light023"};
    settle(1.0f);
    start(2);
    // Aim and let go, teleport without aiming, then teleport from the aim.
    runFor(70.0f, [this](float t) {
        if (t == 38.0f || (t >= 40.0f && t < 42.0f)) input().setRightButton(true);
        if (t == 38.5f || t == 42.0f) input().setRightButton(false);
        if (t == 39.0f || t == 41.0f) input().onKeyPressed(spaceKey);
    });
    expectTimeline({
        {"rail 3", 0}, {"play crow_fly_to_place", 0}, {"locked 1", 0}, {"hold 1", 0},
        {"-> lightsOff", 0.125f},
        {"letterbox 1"},
        // The lantern goes out 12 s into the rail that shows it, and the step waits for the rail.
        {"play putoff", 12.0f}, {"went volume_light022", 12.0f}, {"went volume_light023", 12.0f},
        {"rail 4"},
        {"-> goddessAppears", 0.125f, "rail 4"},
        {"play reincarnated", 1.0f, "-> goddessAppears"}, {"subtitle st2 9", 1.0f, "-> goddessAppears"},
        {"rail 5"},
        {"-> shadowRecharges", 0.125f, "rail 5"},
        {"-> goddessGivesPowers", 1.0f, "-> shadowRecharges"}, {"state crouchRecharge", 1.0f, "-> shadowRecharges"},
        {"subtitle off", 8.875f, "subtitle st2 9"},
        {"play control", 3.0f, "-> goddessGivesPowers"}, {"subtitle st3 6", 3.0f, "-> goddessGivesPowers"},
        {"rail -1"},
        {"-> audio3", 0.125f, "rail -1"}, {"locked 0", 0.125f, "rail -1"}, {"hold 0", 0.125f, "rail -1"},
        {"letterbox 0"},
        {"-> tutorialTeleport", 3.0f, "-> audio3"}, {"sign t002 on", 3.0f, "-> audio3"},
        {"subtitle off"},
        {"sign t002 off", 38.0f}, {"sign t003 on", 38.0f},
        {"sign t002 on", 38.5f}, {"sign t003 off", 38.5f},
        {"sign t002 off", 40.0f}, {"sign t003 on", 40.0f},
        {"-> die", 41.0f},
        {"gone", 41.25f},
    });
    EXPECT_TRUE(entities().getComponent<PlayerControllerComponent>(world().player)->regenerationEnabled);
    // Both lanterns she put out have given up their lit glass for the put-out glass.
    for (const char* lantern : {"assets002_", "farol_01"}) {
        const auto& materials = entities().getComponent<ModelComponent>(named(lantern))->getMaterials();
        ASSERT_EQ(materials.size(), 2u) << lantern;
        EXPECT_EQ(materials[1]->diffuse, TextureManager::getInstance().getTexture("farol_apagado_d")) << lantern;
    }
}

// The aim's sign and the teleport's follow the aim as it is held, whenever it went down: held
// already as the aim's sign comes up, say. The lesson ends
// on the teleport from the aim, or once the goddess's next lesson has begun without it: then
// neither sign stays up, and the aim brings none back.
TEST_F(CinematicSequences, TheTeleportsSignsFollowTheHeldAimAndGoWhenTheLessonIsPassed) {
    auto signEventsFromTheLesson = [this] {
        std::vector<std::string> events;
        bool inLesson = false;
        for (const Event& e : log) {
            inLesson = inLesson || e.text == "-> tutorialTeleport";
            if (inLesson && (e.text.rfind("sign ", 0) == 0 || e.text == "-> die")) events.push_back(e.text);
        }
        return events;
    };
    auto toTheLesson = [this] {
        enter("cementerio");
        settle(1.0f);
        start(2);
        for (int i = 0; i < 600 && running() && !(tree() && tree()->current && tree()->current->name == "tutorialTeleport");
             ++i)
            runFor(tick);
        ASSERT_TRUE(tree() && tree()->current && tree()->current->name == "tutorialTeleport") << dump();
    };
    {
        SCOPED_TRACE("the aim held from before the lesson, then Space");
        enter("cementerio");
        settle(1.0f);
        start(2);
        input().setRightButton(true);
        runFor(70.0f, [this](float t) {
            if (tree() && tree()->current && tree()->current->name == "tutorialTeleport" && t > 45.0f)
                input().onKeyPressed(spaceKey);
        });
        input().setRightButton(false);
        EXPECT_EQ(signEventsFromTheLesson(),
                  (std::vector<std::string>{"sign t002 on", "sign t002 off", "sign t003 on", "-> die"}))
            << dump();
    }
    // Walked on to the next lesson without a teleport, the aim held as it begins (the teleport's
    // sign up) or let go before (the aim's sign up).
    const auto& signs = FadeManager::getInstance().signs;
    auto signUp = [&](const char* sign) { return signs.count(named(sign)->id) && signs.at(named(sign)->id); };
    for (const bool aimHeld : {true, false}) {
        SCOPED_TRACE(aimHeld ? "walked on to the next lesson aiming" : "walked on to the next lesson, the aim let go");
        toTheLesson();
        if (HasFatalFailure()) return;
        input().setRightButton(true);
        runFor(1.0f);
        if (!aimHeld) {
            input().setRightButton(false);
            runFor(1.0f);
        }
        ASSERT_EQ(signUp("t003_k"), aimHeld) << dump();
        ASSERT_EQ(signUp("t002_k"), !aimHeld) << dump();
        // The trigger past the first teleport starts the goddess's next lesson.
        EntityFactory::getInstance().createCinematicSequence(3);
        runFor(1.0f);
        EXPECT_FALSE(running()) << "the teleport's lesson is over";
        for (const char* sign : {"t002_k", "t003_k"}) EXPECT_FALSE(signUp(sign)) << sign << "\n" << dump();
        // Aiming again brings neither sign back.
        input().setRightButton(false);
        runFor(1.0f);
        input().setRightButton(true);
        runFor(1.0f);
        input().setRightButton(false);
        for (const char* sign : {"t002_k", "t003_k"}) EXPECT_FALSE(signUp(sign)) << sign << "\n" << dump();
    }
}

// The sequence's request reaches the goddess's own tree in the cemetery: the bird plays its
// rebirth (five seconds of animation, which the fixed step advances a 60th of a second an
// update) and the goddess takes its place, teaching from then on.
TEST_F(CinematicSequences, TheGoddessIsBornFromHerBirdFormWhenTheSequenceAsks) {
    enter("cementerio");
    settle(1.0f);
    Entity* holder = entities().findEntityByName("goddess_bt");
    ASSERT_NE(holder, nullptr);
    auto* goddess = dynamic_cast<BTGoddess*>(entities().getComponent<BTComponent>(holder)->tree);
    ASSERT_NE(goddess, nullptr);
    ASSERT_NE(goddess->goddessEntity, nullptr);
    ASSERT_NE(goddess->crowFormEntity, nullptr);
    EXPECT_FALSE(goddess->goddessEntity->active);
    EXPECT_TRUE(goddess->crowFormEntity->active);
    auto* bird = entities().getComponent<AnimationComponent>(goddess->crowFormEntity);
    ASSERT_NE(bird, nullptr);
    start(2);
    int updatesToBirth = -1;
    for (int update = 0; update < 600 && updatesToBirth < 0; ++update) {
        runFor(0.125f);
        if (goddess->goddessEntity->active) updatesToBirth = update + 1;
    }
    ASSERT_GT(updatesToBirth, 0) << "the bird is reborn as the goddess";
    EXPECT_GE(updatesToBirth, 290) << "not before the bird's five-second rebirth has played";
    EXPECT_FALSE(bird->isActionOn("reborn"));
    EXPECT_FALSE(goddess->crowFormEntity->active);
    EXPECT_TRUE(goddess->teaching());
}

TEST_F(CinematicSequences, TheGoddessMovesOnAndTellsTheTeleportsLimits) {
    enter("cementerio");
    start(3);
    runFor(30.0f);
    expectTimeline({
        {"play your_power", 0}, {"subtitle st4 10", 0},
        {"-> audio4", 0.125f},
        {"subtitle off"},
        {"-> goddessTeleport", 11.0f},
        {"play sometimes", 16.0f}, {"subtitle st5 7", 16.0f}, {"sign t004 on", 16.0f},
        // The lesson lasts while its last line is spoken.
        {"subtitle off", 22.875f},
        {"-> die", 23.0f},
        {"gone", 23.25f},
    });
}

// The guard's lesson begun while the teleport's limits are still being told waits for them to
// be told out: the goddess never talks over herself, and the sign of the shadow lesson, shown
// first, gives way to the guard's for good.
TEST_F(CinematicSequences, TheGuardsLessonWaitsUntilTheTeleportsLimitsAreToldOut) {
    const struct {
        float guardAt;  // seconds into the teleport's lesson when the guard's starts
        std::vector<Expected> timeline;
    } cases[] = {
        // Before the last line: it is given first, spoken out, then the guard's lesson.
        {4.0f,
         {{"-> audio6", 0.125f},
          {"subtitle off"},
          {"play sometimes", 12.0f}, {"subtitle st5 7", 12.0f}, {"sign t004 on", 12.0f},
          {"subtitle off", 18.875f},
          {"play one_guard"}, {"subtitle st6 5"}, {"sign t004 off"}, {"sign t005 on"}, {"subtitle off"}}},
        // While the last line is spoken: it is spoken out.
        {18.0f,
         {{"-> audio6", 0.125f},
          {"subtitle off", 4.875f},
          {"play one_guard"}, {"subtitle st6 5"}, {"sign t004 off"}, {"sign t005 on"}, {"subtitle off"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guardAt);
        enter("cementerio");
        world().player->active = false;
        start(3);
        runFor(c.guardAt);
        start(4);
        runFor(30.0f);
        expectTimeline(c.timeline);
        auto lesson = std::find_if(log.begin(), log.end(), [](const Event& e) { return e.text == "play one_guard"; });
        ASSERT_NE(lesson, log.end());
        EXPECT_NEAR(lesson->at, 23.0f - c.guardAt, 0.5f) << "once the teleport's lesson is gone\n" << dump();
        EXPECT_TRUE(running()) << "the guard's lesson goes on to wait for a kill";
    }
}

// A player who comes to the guard round the trigger of the teleport's limits hears those limits
// first, there, and the guard's lesson once they are told out; that trigger, passed on the way
// back, tells them no more, and the sign of the shadow lesson, which the guard's took over, does
// not come back.
TEST_F(CinematicSequences, TheGuardsLessonMetFirstFollowsTheTeleportsLimitsToldThere) {
    enter("cementerio");
    world().player->active = false;
    start(4, "CineSeq04");
    EXPECT_EQ(sequencesRunning("CineSeq03"), 1) << "the teleport's limits start with the guard's lesson";
    EXPECT_FALSE(named("trigger003")->active) << "their trigger is out of play";
    runFor(30.0f);
    expectTimeline({
        {"play your_power", 0}, {"subtitle st4 10", 0},
        {"-> audio6", 0.125f},
        {"subtitle off"},
        {"play sometimes", 16.0f}, {"subtitle st5 7", 16.0f}, {"sign t004 on", 16.0f},
        {"subtitle off", 22.875f},
        {"play one_guard"}, {"subtitle st6 5"}, {"sign t004 off"}, {"sign t005 on"},
        {"subtitle off"},
    });
    auto lesson = std::find_if(log.begin(), log.end(), [](const Event& e) { return e.text == "play one_guard"; });
    ASSERT_NE(lesson, log.end());
    EXPECT_NEAR(lesson->at, 23.0f, 0.5f) << "once the teleport's limits are told out\n" << dump();
    EXPECT_EQ(sequencesRunning("CineSeq03"), 0);
    EXPECT_TRUE(running()) << "the guard's lesson goes on to wait for a kill";

    // Back through the trigger of the teleport's limits, with the level's triggers on.
    DebugFlags::getInstance().triggersOn = true;
    world().player->active = true;
    auto* body = entities().getComponent<TransformComponent>(world().player);
    const btVector3 trigger = *entities().getComponent<TransformComponent>(named("trigger003"))->getPosition();
    body->local->m[3][0] = trigger.x();
    body->local->m[3][2] = trigger.z();
    settle(0);
    log.clear();
    runFor(5.0f);
    DebugFlags::getInstance().triggersOn = false;
    EXPECT_EQ(sequencesRunning("CineSeq03"), 0) << dump();
    EXPECT_TRUE(log.empty()) << "no line, subtitle or sign\n" << dump();
}

// The hint to hide the body comes 5 s after the first silent kill seen, and not before the
// goddess has spoken for 7 s; a kill begun while she speaks counts too. The player stands
// outside the update here, so the test alone decides its state.
TEST_F(CinematicSequences, TheBodysHintFollowsASilentKillMadeBeforeOrAfterTheGoddessSpoke) {
    const std::vector<Expected> opening = {
        {"play one_guard", 0}, {"subtitle st6 5", 0}, {"sign t005 on", 0}, {"-> audio6", 0.125f},
    };
    auto hint = [](float at) {
        return std::vector<Expected>{
            {"-> die", at + 5},         {"play hide_the_body", at + 5}, {"subtitle st7 3", at + 5},
            {"sign t005 off", at + 5},  {"sign t006 on", at + 5},       {"sign t007 on", at + 5},
            {"gone", at + 5.25f},
        };
    };
    const struct {
        float killAt;
        float hintAt;  // the hint's 5 s wait starts; negative: it never does
        std::vector<Expected> then;
    } cases[] = {
        // The kill while she speaks: the hint's wait starts once her 7 s are over.
        {2.0f, 7.0f, {{"state silentMurder", 2.0f}, {"subtitle off"}, {"-> tutorialHideCorpse", 7.0f}}},
        {10.0f, 10.0f, {{"subtitle off"}, {"-> tutorialHideCorpse", 10.0f}, {"state silentMurder", 10.0f}}},
        {-1.0f, -1.0f, {{"subtitle off"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killAt);
        enter("cementerio");
        world().player->active = false;
        // The teleport's limits told before: their trigger has fired and gone.
        entities().destroyEntity(named("trigger003"), true);
        start(4);
        runFor(40.0f, [&](float t) {
            if (t == c.killAt) automaton()->setState("silentMurder");
            if (t == c.killAt + 1.0f) automaton()->setState("idleBasic");
        });
        std::vector<Expected> expected = opening;
        expected.insert(expected.end(), c.then.begin(), c.then.end());
        if (c.hintAt >= 0) {
            for (const Expected& e : hint(c.hintAt)) expected.push_back(e);
        } else {
            EXPECT_TRUE(running()) << "no kill, no hint";
        }
        expectTimeline(expected);
    }
}

// A guard the player killed before his lesson began counts as its kill: the sign to kill him does
// not come up, and the hint to hide the body follows once the goddess has spoken.
TEST_F(CinematicSequences, AGuardKilledBeforeHisLessonCountsAsItsKill) {
    enter("cementerio");
    world().player->active = false;
    entities().destroyEntity(named("trigger003"), true);
    auto* guard = entities().getComponent<EnemyDataComponent>(named("txu_g001"));
    ASSERT_NE(guard, nullptr);
    guard->onKilled();
    start(4);
    runFor(40.0f);
    expectTimeline({
        {"play one_guard", 0}, {"subtitle st6 5", 0}, {"-> audio6", 0.125f},
        {"subtitle off"},
        {"-> tutorialHideCorpse", 7.0f},
        {"-> die", 12.0f}, {"play hide_the_body", 12.0f}, {"subtitle st7 3", 12.0f},
        {"sign t006 on", 12.0f}, {"sign t007 on", 12.0f},
        {"gone", 12.25f},
    });
}

TEST_F(CinematicSequences, TheCemeterysDoorOpensFadesToBlackAndLeadsToTheVillage) {
    enter("cementerio");
    start(5);
    runFor(9.5f);
    expectTimeline({
        {"rail 7", 0}, {"play opening_door", 0}, {"state doorCG", 0},
        {"-> openDoor", 0.125f},
        {"letterbox 1"},
        {"-> fadeOut", 4.5f}, {"fade to black 1", 4.5f},
        {"rail -1"}, {"letterbox 0"},
        {"-> aldeaLoaded", 8.5f}, {"play 2nd_chance", 8.5f}, {"target opening_door 0", 8.5f},
        {"subtitle st9 -1", 8.5f},
        {"-> die", 9.5f}, {"subtitle off", 9.5f}, {"level aldea", 9.5f},
    });
    update();
    EXPECT_EQ(world().levelName, "aldea");
    EXPECT_FALSE(world().levelChangeRequested);
    EXPECT_EQ(newestSequenceRoot(), "CineSeq05_2") << "the village's greeting starts with the level";
}

TEST_F(CinematicSequences, TheVillageGreetsThePlayerAsItLoads) {
    enter("aldea");
    adopt();
    runFor(10.0f);
    expectTimeline({
        {"-> waitToTalk", 0.125f},
        {"-> die", 4.0f}, {"play this_village", 4.0f}, {"subtitle st10 9", 4.0f},
        {"gone", 4.25f},
    });
}

TEST_F(CinematicSequences, TheVillagesCheckpointHoldsThePlayerThroughItsRail) {
    enter("aldea");
    settle(5.0f);
    start(6);
    TransformComponent* transform = entities().getComponent<TransformComponent>(world().player);
    EXPECT_NEAR(transform->getPosition()->z(), 20.0f, 1e-4f) << "on rc001";
    EXPECT_NEAR(transform->initial._43, 20.0f, 1e-4f) << "respawn at r001";
    runFor(20.0f);
    expectTimeline({
        {"rail 1", 0}, {"locked 1", 0}, {"hold 1", 0},
        {"-> camera5", 0.125f},
        {"letterbox 1"},
        {"rail -1"},
        {"-> die", 0.125f, "rail -1"}, {"letterbox 0"},
        {"locked 0", 0.25f, "rail -1"}, {"hold 0", 0.25f, "rail -1"},
        {"gone", 0.375f, "rail -1"},
    });
}

TEST_F(CinematicSequences, TheVillagesSecondRailLocksThePlayerAndShowsTheNextSign) {
    enter("aldea");
    settle(5.0f);
    start(7);
    runFor(20.0f);
    expectTimeline({
        {"rail 2", 0}, {"sign t013 on", 0}, {"locked 1", 0},
        {"-> camera6", 0.125f},
        {"letterbox 1"},
        {"rail -1"},
        {"-> die", 0.125f, "rail -1"}, {"letterbox 0"},
        {"locked 0", 0.25f, "rail -1"},
        {"gone", 0.375f, "rail -1"},
    });
}

TEST_F(CinematicSequences, TheVillagesDoorLeadsToTheCourtyard) {
    enter("aldea");
    settle(5.0f);
    start(8);
    runFor(9.0f);
    expectTimeline({
        {"rail 3", 0}, {"play opening_door", 0}, {"state doorCG", 0},
        {"-> openDoor", 0.125f},
        {"letterbox 1"},
        {"-> fadeOut", 4.0f}, {"fade to black 1", 4.0f},
        {"rail -1"}, {"letterbox 0"},
        // The village's greeting is over.
        {"subtitle off"},
        {"-> die", 8.0f}, {"play last_war", 8.0f}, {"target opening_door 0", 8.0f}, {"subtitle st13 -1", 8.0f},
        {"subtitle off", 9.0f}, {"level patio", 9.0f},
    });
    update();
    EXPECT_EQ(world().levelName, "patio");
}

// The courtyard's door starts the end music; the cemetery it leads back to runs the closing
// scene, under which the same music plays on rather than starting over.
TEST_F(CinematicSequences, TheCourtyardsDoorLeadsBackToTheClosingSceneWithTheEndMusicPlayingOn) {
    enter("patio");
    settle(2.0f);
    start(9);
    SoundSystem& sound = SoundSystem::getInstance();
    SoundInstance* credits = sound.findSoundInstance("credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_FLOAT_EQ(credits->targetVolume, 0.75f);
    EXPECT_FALSE(world().cemeteryTrigger);
    runFor(27.0f, [&](float t) {
        if (t == 25.125f) {
            EXPECT_FALSE(world().cemeteryTrigger);
        } else if (t == 25.25f) {
            EXPECT_TRUE(world().cemeteryTrigger);
        }
    });
    expectTimeline({
        {"rail 1", 0}, {"play credits", 0}, {"play opening_door", 0}, {"target patio 0", 0}, {"state doorCG", 0},
        {"-> openDoor", 0.125f},
        {"letterbox 1"},
        {"rail -1"}, {"letterbox 0"},
        {"-> fadeOut", 17.0f}, {"fade to black 1", 17.0f},
        {"-> die", 20.0f}, {"play just_the_beginning", 20.0f}, {"target credits 0.5", 20.0f},
        {"target opening_door 0", 20.0f}, {"subtitle st14 -1", 20.0f},
        // The timer is read before this update's time is added.
        {"target credits 0.1", 25.125f}, {"subtitle off", 25.125f},
        {"level cementerio", 27.0f},
    });
    EXPECT_FLOAT_EQ(sound.findSoundInstance("just_the_beginning")->targetVolume, 1.0f);
    const platform::sound::Channel playing = credits->channel;
    update();
    EXPECT_EQ(world().levelName, "cementerio");
    EXPECT_EQ(newestSequenceRoot(), "CineSeq10");
    EXPECT_FALSE(world().cemeteryTrigger) << "the closing scene clears it";
    EXPECT_EQ(sound.findSoundInstance("credits"), credits);
    EXPECT_TRUE(credits->channel == playing) << "the end music is not started again";
    EXPECT_FLOAT_EQ(credits->targetVolume, 0.75f);
}

TEST_F(CinematicSequences, TheClosingSceneRunsItsRailsTheCreditsAndTheStoryAnew) {
    enter("cementerio");
    settle(1.0f);
    start(10);
    EXPECT_FALSE(named("trigger001")->active);
    runFor(80.0f);
    // The new birth's first tick may come in the update that made it or in the next, as the
    // trees are visited; its title logo is checked apart.
    log.erase(std::remove_if(log.begin(), log.end(), [](const Event& event) { return event.text == "logo 1"; }),
              log.end());
    EXPECT_TRUE(cameras().getTitleLogo().shown);
    expectTimeline({
        {"rail 8", 0}, {"play credits", 0}, {"player 0", 0},
        {"-> namesOnStones", 0.125f},
        {"letterbox 1"},
        {"rail 9"}, {"rail 10"}, {"rail 11"}, {"rail 12"}, {"rail 13"}, {"rail 14"}, {"rail 15"}, {"rail 16"},
        {"rail 17"},
        // The moment rail 17 is next, before it has started.
        {"-> finalCredits", 0.125f, "rail 17"}, {"letterbox 0", 0.125f, "rail 17"},
        {"letterbox locked 1", 0.125f, "rail 17"}, {"credits 1", 0.125f, "rail 17"},
        {"credits 0"},
        {"rail -1"},
        // The last line, and the birth's script: the title over rail 1 again.
        {"-> die", 0.125f, "rail -1"}, {"rail 1", 0.125f, "rail -1"}, {"play ill_be_waiting", 0.125f, "rail -1"},
        {"subtitle st15 3", 0.125f, "rail -1"}, {"locked 1"}, {"intro lock 1"}, {"letterbox locked 0"},
        {"gone", 0.375f, "rail -1"},
    });
    EXPECT_EQ(newestSequenceRoot(), "cineSeq01");
    EXPECT_TRUE(cameras().isRailCameraActive()) << "rail 17 stays on its last pose";
}

// An effect whose entity the level lacks is skipped with a message, and the sequence goes on
// to its end.
TEST_F(CinematicSequences, ALevelWithoutTheNamedEntitiesSkipsTheirEffectsAndGoesOn) {
    const std::string bare = R"(<scene subFile="nowhere">
  <obj><name>stone</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform></obj>
</scene>)";
    const struct {
        int kind;
        std::vector<const char*> reports;
    } cases[] = {
        {2, {"no goddess's tree", "no player in the level", "no \"assets002_\""}},
        {4, {"no goddess's tree", "no \"txu_g001\""}},
        {5, {"no \"door\"", "no player in the level"}},
        {10, {"no \"trigger001\"", "no player in the level"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        folder->writeScene("bare", bare);
        testing::internal::CaptureStderr();
        enter("bare");
        start(c.kind);
        runFor(60.0f, [this](float t) {
            if (t == 40.0f) {
                input().setRightButton(true);
                input().onKeyPressed(spaceKey);
            }
        });
        input().setRightButton(false);
        const std::string report = testing::internal::GetCapturedStderr();
        for (const char* text : c.reports) EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
        if (c.kind == 4)
            EXPECT_TRUE(running()) << "waits for a kill";
        else if (c.kind == 5)
            EXPECT_EQ(world().levelName, "aldea");
        else
            EXPECT_FALSE(running()) << dump();
        world().levelName = "bare";
    }
}

}  // namespace
