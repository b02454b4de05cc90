// The "luaMgr" methods as scripts call them: their signatures, what they change in the game,
// and what they leave alone when what they act on is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/World.h"
#include "core/debug/DebugFlags.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/SceneTextParsing.h"
#include "core/script/LuaHelper.h"
#include "core/script/FadeManager.h"
#include "core/script/LuaManager.h"
#include "core/sound/SoundSystem.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "graphics/render/ModelComponent.h"
#include "platform/pad/Pad.h"
#include "platform/script/Manager.h"
#include "support/TemporaryFolder.h"

namespace {

// Each test runs Lua lines through the shared LuaManager and then looks at the C++ side: entities,
// world, debug flags, sounds and signs. The singletons outlive a test, so SetUp and TearDown both
// empty the entity list and drop the world's player pointer, which would otherwise dangle once the
// entities are destroyed.
class LuaHelperTest : public testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft reads this variable when it starts up. It is set before the script host is
        // fetched, so that sounds play into the null driver and no audio device is needed.
        setenv("ALSOFT_DRIVERS", "null", 1);
        lua = LuaManager::getInstance();
        entities.destroyAllEntities();
        World::getInstance()->player = nullptr;
        World::getInstance()->levelChangeRequested = false;
    }
    void TearDown() override {
        World::getInstance()->player = nullptr;
        entities.destroyAllEntities();
    }

    // The name has to be set before registerName, which gets just the entity. Without the
    // registration, script calls that look an entity up by name would not find it.
    Entity* named(const std::string& name, const std::string& tag = "DEFAULT") {
        Entity* entity = entities.createEntity();
        entity->name = name;
        entity->tag = tag;
        entities.registerName(entity);
        return entity;
    }
    // This player stands at the origin and has no named points, which is enough to get past the
    // "no player" check and still fail the search for a point.
    void addPlayer() {
        Entity* player = named("player", "PLAYER");
        Matrix identity;
        matrixIdentity(&identity);
        entities.addComponent(new TransformComponent(player, identity), player);
        World::getInstance()->setPlayer(player);
    }
    // Runs the line and returns what it wrote to the debug output.
    std::string reportOf(const std::string& line) {
        // Google Test allows one stderr capture at a time, so this helper must not be called while
        // a test holds its own capture. A line that raises a Lua error fails the test here, so an
        // expected report always comes from a call that returned normally.
        testing::internal::CaptureStderr();
        bool ran = lua->runString(line.c_str());
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ran) << line << ": " << lua->lastError;
        return report;
    }

    LuaManager* lua = nullptr;
    EntityManager& entities = EntityManager::getInstance();
};

// Both texts are pasted into Lua source, so string arguments carry their own quotes and an empty
// text means that the method takes no arguments.
struct Signature {
    const char* method;
    const char* arguments;
};

// The table's order, with arguments of the right number and type.
const Signature signatures[] = {
    {"tdc", ""},
    {"setCamDist", "4.5"},
    {"createEnemy", "0"},
    {"destroyEnemy", "9998"},
    {"loadScene", "'nowhere'"},
    {"t_ai", ""},
    {"addCamToQueue", "3"},
    {"r_graph", ""},
    {"enableEntity", "'nobody'"},
    {"disableEntity", "'nobody'"},
    {"setPlayerLife", "50"},
    {"updatePlayerRespawn", "'r001'"},
    {"t_anim", ""},
    {"t_entity", "'nobody'"},
    {"r_automat", ""},
    {"r_ai", ""},
    {"t_triggers", ""},
    {"setPlayerPos", "'rc001'"},
    {"execCineSeq", "1"},
    {"playGoddessVoice", "'silence'"},
    {"disableTutorial", "'t001'"},
    {"enableTutorial", "'t001'"},
    {"enableSub", "'st1', 3"},
};

}  // namespace

TEST_F(LuaHelperTest, TheClassOffersTheTwentyThreeMethodsInOrderWithExactArity) {
    const platform::script::ClassBinding* binding = lua->manager->findClass("luaMgr");
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->info, "lh=lua helper, calls super cool functions in the game's engine");
    // The loop below indexes the binding's methods by the table's size, so a different count has
    // to stop the test here.
    ASSERT_EQ(binding->methods.size(), std::size(signatures));
    testing::internal::CaptureStderr();
    for (size_t i = 0; i < std::size(signatures); ++i) {
        const Signature& s = signatures[i];
        EXPECT_EQ(binding->methods[i]->name, s.method);
        // The first call goes through a new instance, while the next one uses the global lh that
        // the start-up scripts create. Both reach the same methods.
        std::string call = std::string("local h = luaMgr() h:") + s.method + "(" + s.arguments + ")";
        EXPECT_TRUE(lua->runString(call.c_str())) << call << ": " << lua->lastError;
        // The comma is added only after existing arguments: tdc becomes "lh:tdc(1)" and setCamDist
        // becomes "lh:setCamDist(4.5, 1)".
        std::string extra = std::string("lh:") + s.method + "(" + s.arguments + (*s.arguments ? ", " : "") + "1)";
        EXPECT_FALSE(lua->runString(extra.c_str())) << extra;
        // The message is checked too, so that a call failing for another reason does not pass as a
        // refused argument count.
        EXPECT_NE(lua->lastError.find("expects"), std::string::npos) << lua->lastError;
        // With a dot instead of a colon no instance is passed as self, and the call has to fail
        // even though the written arguments are right.
        std::string dotted = std::string("luaMgr.") + s.method + "(" + s.arguments + ")";
        EXPECT_FALSE(lua->runString(dotted.c_str())) << dotted;
    }
    testing::internal::GetCapturedStderr();
    // The toggles ran an odd number of times above; put them back.
    for (const char* toggle : {"t_ai", "r_graph", "t_anim", "r_automat", "r_ai", "t_triggers"})
        lua->runString((std::string("lh:") + toggle + "()").c_str());
}

TEST_F(LuaHelperTest, DebugTogglesFlipTheirSwitches) {
    DebugFlags& flags = DebugFlags::getInstance();
    struct Toggle {
        const char* method;
        // Points into the DebugFlags singleton, so reading it after a call gives the current value
        // and not a copy taken when the table was built.
        bool* flag;
    } toggles[] = {
        {"t_ai", &flags.aiPaused},           {"r_graph", &flags.graphDebugDraw}, {"t_anim", &flags.animationPaused},
        {"r_automat", &flags.automatDebugDraw}, {"r_ai", &flags.aiDebugDraw},   {"t_triggers", &flags.triggersOn},
    };
    for (const Toggle& toggle : toggles) {
        // The starting value is read and not assumed, because the flags are shared state. Two
        // calls per method bring the flag back to it.
        bool before = *toggle.flag;
        std::string call = std::string("lh:") + toggle.method + "()";
        ASSERT_TRUE(lua->runString(call.c_str()));
        EXPECT_EQ(*toggle.flag, !before) << toggle.method;
        ASSERT_TRUE(lua->runString(call.c_str()));
        EXPECT_EQ(*toggle.flag, before) << toggle.method;
    }
}

TEST_F(LuaHelperTest, EntitiesAreSwitchedByName) {
    Entity* door = named("door");
    ASSERT_TRUE(lua->runString("lh:disableEntity('door')"));
    EXPECT_FALSE(door->active);
    ASSERT_TRUE(lua->runString("lh:enableEntity('door')"));
    EXPECT_TRUE(door->active);
    ASSERT_TRUE(lua->runString("lh:t_entity('door')"));
    EXPECT_FALSE(door->active);
    // All three calls share one chunk, so an error raised for the missing name would fail the
    // whole line. The first call also turns the door from off to on again.
    ASSERT_TRUE(lua->runString("lh:t_entity('door') lh:t_entity('nobody') lh:disableEntity('nobody')"));
    EXPECT_TRUE(door->active);
}

TEST_F(LuaHelperTest, LoadSceneRequestsAnExistingLevelAndOnlyReportsAMissingOne) {
    World* world = World::getInstance();
    std::string level = world->levelName;
    std::string report = reportOf("lh:loadScene('nowhere')");
    EXPECT_NE(report.find("data/scenes/nowhere.xml"), std::string::npos) << report;
    EXPECT_FALSE(world->levelChangeRequested);
    EXPECT_EQ(world->levelName, level);

    // The relative paths below are resolved inside this folder, so it has to exist before they are
    // created.
    TemporaryFolder folder;
    std::filesystem::create_directories("data/scenes");
    folder.write("data/scenes/aldea.xml", "<scene/>");
    // This file without an extension is bait for names with an embedded zero byte. For 'aldea\0'
    // the path "data/scenes/aldea\0.xml" would end at the zero byte if handled as a C string, and
    // "data/scenes/aldea" does exist. Such a name must still not request a level.
    folder.write("data/scenes/aldea", "<scene/>");
    reportOf("lh:loadScene('aldea\\0.xml') lh:loadScene('aldea\\0')");
    EXPECT_FALSE(world->levelChangeRequested);
    EXPECT_EQ(reportOf("lh:loadScene('aldea')"), "");
    // The call leaves a request and the new level name in the world.
    EXPECT_TRUE(world->levelChangeRequested);
    EXPECT_EQ(world->levelName, "aldea");
}

TEST_F(LuaHelperTest, PlayerMethodsDoNothingInALevelWithoutAPlayer) {
    // A missing player is reported but raises no Lua error, so a script goes on after such a call.
    for (const char* line : {"lh:setPlayerPos('rc001')", "lh:updatePlayerRespawn('r001')", "lh:setPlayerLife(10)"}) {
        std::string report = reportOf(line);
        EXPECT_NE(report.find("no player in this level"), std::string::npos) << line << ": " << report;
    }
    addPlayer();
    // A player without named points has none of the name.
    std::string report = reportOf("lh:setPlayerPos('rc001')");
    // The two checks tell the failures apart: the player is now found, and the search for the
    // point is what fails.
    EXPECT_EQ(report.find("no player"), std::string::npos) << report;
    EXPECT_NE(report.find("no point named rc001"), std::string::npos) << report;
}

TEST_F(LuaHelperTest, CreateEnemyPlacesAGuardAheadOfThePlayerAndAnswersItsId) {
    // The player at (1, 1, 4), turned a quarter about the vertical: it faces along +x.
    Entity* player = named("player", "PLAYER");
    const Matrix placement(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 4, 1);
    entities.addComponent(new TransformComponent(player, placementToTransformLayout(placement)), player);
    World::getInstance()->setPlayer(player);
    btVector3 facing;
    // The expected place is computed from the facing that the transform itself reports. With a
    // facing of (1, 0, 0) and a distance of 2.5, the guard belongs at (3.5, 1, 4).
    entities.getComponent<TransformComponent>(player)->getFrontFlipX(facing);

    testing::internal::CaptureStderr();
    // guardId is a global because the later lines are separate chunks, and a local would be gone
    // when this one ends.
    ASSERT_TRUE(lua->runString("guardId = lh:createEnemy(2.5)")) << lua->lastError;
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(lua->runString("assert(type(guardId) == 'number' and guardId >= 0)")) << lua->lastError;
    int id = -1;
    // SetUp removed all entities, so the first one tagged ENEMY is the new guard. The id found
    // this way is independent of the number Lua received, which makes the comparison below
    // meaningful. If there is none, id stays -1 and the assertion stops the test.
    for (int candidate = 0; candidate < EntityManager::idLimit && id < 0; ++candidate)
        if (Entity* e = entities.getEntityById(candidate); e && e->tag == "ENEMY") id = candidate;
    ASSERT_GE(id, 0);
    EXPECT_TRUE(lua->runString(("assert(guardId == " + std::to_string(id) + ")").c_str())) << lua->lastError;
    Entity* guard = entities.getEntityById(id);
    EXPECT_EQ(guard->name, "xu" + std::to_string(id));
    const btVector3* at = entities.getComponent<TransformComponent>(guard)->getPosition();
    EXPECT_NEAR(at->x(), 1 + 2.5f * facing.x(), 1e-5f);
    EXPECT_NEAR(at->y(), 1 + 2.5f * facing.y(), 1e-5f);
    EXPECT_NEAR(at->z(), 4 + 2.5f * facing.z(), 1e-5f);
    // A zero facing would make the position checks above pass for a guard standing on the player,
    // whatever the distance.
    EXPECT_GT(std::fabs(facing.x()) + std::fabs(facing.z()), 0.99f) << "a real facing, not a zero one";
    // The physics singleton is emptied while the guard still exists, before TearDown destroys the
    // entities.
    PhysicsSystem::getInstance().clear();
}

TEST_F(LuaHelperTest, CreateEnemyPostsAGatekeeperAheadOfThePlayer) {
    // The player stands at (4, 1, -2) turned a quarter to face +x.
    Entity* player = named("player", "PLAYER");
    Matrix placement(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 4, 1, -2, 1);
    auto* transform = new TransformComponent(player, placement);
    entities.addComponent(transform, player);
    World::getInstance()->setPlayer(player);
    btVector3 facing;
    transform->getFrontFlipX(facing);
    // The posts below are written as fixed numbers that hold only for a facing of +x, so the test
    // stops here if the matrix gives another one.
    ASSERT_NEAR(facing.x(), 1.0f, 1e-6f);

    ASSERT_TRUE(lua->runString("far = lh:createEnemy(3) near = lh:createEnemy(0) assert(near ~= far)"));
    std::vector<Entity*> guards;
    for (auto [entity, component] : entities.getComponents<BTComponent>()) guards.push_back(entity);
    ASSERT_EQ(guards.size(), 2u);
    // The order in which components are listed is not relied on. Sorting by id puts the guard made
    // first at index 0, and the next assertion confirms that it is the one called far.
    if (guards[0]->id > guards[1]->id) std::swap(guards[0], guards[1]);
    ASSERT_TRUE(lua->runString(("assert(far == " + std::to_string(guards[0]->id) + ")").c_str()));
    // The first post is 4 + 3 * 1 = 7 along x. A distance of 0 gives the player's own position.
    const btVector3 posts[] = {btVector3(7, 1, -2), btVector3(4, 1, -2)};
    for (int i = 0; i < 2; ++i) {
        Entity* guard = guards[i];
        EXPECT_EQ(guard->name, "xu" + std::to_string(guard->id));
        EXPECT_EQ(guard->tag, "ENEMY");
        BTGatekeeper* gatekeeper = BTGatekeeper::of(guard);
        ASSERT_NE(gatekeeper, nullptr);
        EXPECT_NEAR((gatekeeper->postPosition - posts[i]).length(), 0.0f, 1e-5f) << i;
        // It faces the way the player faces.
        EXPECT_NEAR(gatekeeper->postDirection.x(), 1.0f, 1e-5f);
        EXPECT_NEAR(gatekeeper->postDirection.z(), 0.0f, 1e-5f);
    }
}

TEST_F(LuaHelperTest, DestroyEnemyLeavesEntitiesThatAreNoGuardsAlone) {
    Matrix placement;
    matrixIdentity(&placement);
    // An x of 4 differs from both the origin and the place where destroyed guards go, so a move
    // would show.
    placement._41 = 4;
    Entity* crate = named("crate");
    entities.addComponent(new TransformComponent(crate, placement), crate);
    Entity* guard = named("guard", "ENEMY");
    auto* guardPlace = new TransformComponent(guard, placement);
    entities.addComponent(guardPlace, guard);
    std::string report = reportOf("lh:destroyEnemy(" + std::to_string(crate->id) + ")");
    EXPECT_NE(report.find("is no guard"), std::string::npos) << report;
    EXPECT_TRUE(crate->active);
    // Being refused must leave the crate's place as it was, not just keep it active.
    EXPECT_EQ(entities.getComponent<TransformComponent>(crate)->local->_41, 4.0f);
    EXPECT_NE(reportOf("lh:destroyEnemy(9998)").find("no entity has the id 9998"), std::string::npos);
    // A guard is switched off and put out of the world, there to stay at a respawn.
    EXPECT_EQ(reportOf("lh:destroyEnemy(" + std::to_string(guard->id) + ")"), "");
    // The same pointer comes back for the id, so the guard is still a live entity and its
    // components can be read below.
    EXPECT_EQ(entities.getEntityById(guard->id), guard);
    EXPECT_FALSE(guard->active);
    // The whole position is replaced, not just the height: x goes from 4 to 0 while y drops to
    // -1000.
    EXPECT_EQ(guardPlace->local->_41, 0.0f);
    EXPECT_EQ(guardPlace->local->_42, -1000.0f);
    EXPECT_EQ(guardPlace->initial._42, -1000.0f);
}

TEST_F(LuaHelperTest, GoddessVoicesPlayOnTheGoddessChannel) {
    ASSERT_TRUE(lua->runString("lh:playGoddessVoice('1_come_EDITED')"));
    // The sound is found under the bare name given by the script, while its file path is that name
    // with the voice folder in front and .ogg behind.
    SoundInstance* voice = SoundSystem::getInstance().findSoundInstance("1_come_EDITED");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->file, "data/sfx/voices/goddess/1_come_EDITED.ogg");
    EXPECT_EQ(voice->channelName, "goddess");
    EXPECT_EQ(voice->targetVolume, 1.0f);
}

TEST_F(LuaHelperTest, TutorialSignsAreNamedAfterTheControllerInUseAndFadeIn) {
    FadeManager& fades = FadeManager::getInstance();
    // SetUp does not empty the fade manager, and the count of signs further down needs a known
    // start.
    fades.clear();
    auto sign = [&](const std::string& name) {
        Entity* entity = named(name, "TUTORIAL");
        auto* model = new ModelComponent(entity);
        model->tint.w = 0.0f;
        entities.addComponent(model, entity);
        // Registration alone enters a sign as fading out. Being inactive keeps the updates from
        // touching it, which is why the pad's sign still has an alpha of exactly 0 after 61
        // updates.
        entity->active = false;
        fades.addSign(entity);
        return model;
    };
    ModelComponent* keys = sign("t002_k");
    ModelComponent* pad = sign("t002_c");
    Entity* keysEntity = keys->owner;

    // Without a controller the name gets the ending _k, and with one attached it gets _c. The
    // scripts pass just the common part, such as t002.
    EXPECT_EQ(LuaHelper::tutorialEntityName("t001"), "t001_k");
    EXPECT_EQ(reportOf("lh:enableTutorial('t002')"), "");
    // The sign is active right after the call, before any update has changed its alpha.
    EXPECT_TRUE(keysEntity->active);
    EXPECT_TRUE(fades.signs.at(keysEntity->id));
    // Sixty steps of 1/60 cover the full range of alpha, and one more allows for rounding in the
    // sum. The alpha is held at 1, so the extra step does no harm.
    for (int i = 0; i < 61; ++i) fades.update(1.0f / 60.0f);
    EXPECT_EQ(keys->tint.w, 1.0f);
    EXPECT_EQ(pad->tint.w, 0.0f);
    EXPECT_FALSE(pad->owner->active);

    ASSERT_TRUE(lua->runString("lh:disableTutorial('t002')"));
    EXPECT_FALSE(fades.signs.at(keysEntity->id));
    for (int i = 0; i < 61; ++i) fades.update(1.0f / 60.0f);
    // Hiding happens once the alpha has dropped below zero, so it ends slightly negative and not
    // at 0.
    EXPECT_LT(keys->tint.w, 0.0f);
    EXPECT_FALSE(keysEntity->active);

    // No sign of that name: nothing at all.
    EXPECT_EQ(reportOf("lh:enableTutorial('t009') lh:disableTutorial('t009')"), "");
    // The two signs made above are still the only entries, so an unknown name adds none.
    EXPECT_EQ(fades.signs.size(), 2u);

    // The keyboard half has already run by now. Where no virtual controller can be made, just the
    // rest is skipped.
    if (!platform::pad::attachVirtualPad()) GTEST_SKIP() << "no virtual controller support";
    EXPECT_EQ(LuaHelper::tutorialEntityName("t001"), "t001_c");
    ASSERT_TRUE(lua->runString("lh:enableTutorial('t002')"));
    // The controller is needed only while the sign's name is chosen, so it is detached as soon as
    // the call is over and before the results are checked.
    platform::pad::detachVirtualPad();
    EXPECT_TRUE(pad->owner->active);
    EXPECT_TRUE(fades.signs.at(pad->owner->id));
    // Enabling the controller's sign leaves the keyboard's sign hidden and marked as fading out.
    EXPECT_FALSE(keysEntity->active);
    EXPECT_FALSE(fades.signs.at(keysEntity->id));
    fades.clear();
}
