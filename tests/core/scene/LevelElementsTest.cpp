// The level file's triggers, tutorial signs and positioned sounds, read by the level reader:
// what each text sets, commands kept whole, and texts on entities that lack what they need.
#include <gtest/gtest.h>

#include <sstream>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/TSceneManager.h"
#include "core/script/FadeManager.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerComponent.h"
#include "core/script/TriggerSystem.h"
#include "core/sound/SoundSystem.h"
#include "graphics/render/ModelComponent.h"

namespace {

// The reader, entity manager, fades, triggers and sound are singletons that outlive a test, so
// entities, signs and the player are cleared around every test here. Sounds are not cleared, which
// is why the sound test counts from what was there before.
class LevelElementsTest : public testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft picks its output from this variable when it opens a device, so it has to be
        // set before the first sound starts. With the null output the sound test needs no audio
        // hardware; the final 1 overrides a value already in the environment.
        setenv("ALSOFT_DRIVERS", "null", 1);
        entities.destroyAllEntities();
        FadeManager::getInstance().clear();
        World::getInstance()->player = nullptr;
    }
    void TearDown() override {
        // The player goes first, so the world does not keep a pointer to an entity that
        // destroyAllEntities has just removed.
        World::getInstance()->player = nullptr;
        FadeManager::getInstance().clear();
        TriggerSystem::getInstance().clearRemovals();
        entities.destroyAllEntities();
    }

    // Parses the text as a level and keeps what was written to stderr in `messages`, which each
    // call replaces. GoogleTest allows one stderr capture at a time, so nothing may leave the
    // function between starting and ending it.
    bool load(const std::string& xml) {
        std::istringstream stream(xml);
        testing::internal::CaptureStderr();
        bool ok = TSceneManager::getInstance()->xmlParseStream(stream, "test.xml");
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    Entity* named(const char* name) { return entities.findEntityByName(name); }
    // Null when the entity has no trigger, which is how the tests tell that trigger texts alone
    // made none.
    TriggerComponent* triggerOf(const char* name) { return entities.getComponent<TriggerComponent>(named(name)); }

    EntityManager& entities = EntityManager::getInstance();
    std::string messages;
};

}  // namespace

TEST_F(LevelElementsTest, TriggerTextsMakeAndFillTheTrigger) {
    ASSERT_TRUE(load("<scene>"
                     "<obj><name>plain</name><type>TRIGGER</type></obj>"
                     "<obj><name>full</name><type>TRIGGER</type>"
                     "<trigger_radius>3</trigger_radius><trigger_type>ONFIRSTEXIT</trigger_type>"
                     "<trigger_command>trigger005()</trigger_command></obj>"
                     "<obj><name>odd</name><type>TRIGGER</type>"
                     "<trigger_radius>wide</trigger_radius><trigger_type>onenter</trigger_type></obj>"
                     // Texts of a trigger on an entity that is none, and a second TRIGGER type.
                     "<obj><name>none</name><trigger_radius>3</trigger_radius><trigger_type>ONENTER</trigger_type>"
                     "<trigger_command>boom()</trigger_command></obj>"
                     "<obj><name>twice</name><type>TRIGGER</type><trigger_radius>2</trigger_radius>"
                     "<type>TRIGGER</type></obj>"
                     "</scene>"));
    TriggerComponent* plain = triggerOf("plain");
    ASSERT_NE(plain, nullptr);
    // Without a radius text the field stays at -1, which no real radius can give once squared.
    EXPECT_EQ(plain->radiusSquared, -1.0f);
    EXPECT_EQ(plain->kind, TriggerComponent::NoKind);
    EXPECT_EQ(plain->command, "");

    TriggerComponent* full = triggerOf("full");
    ASSERT_NE(full, nullptr);
    // The radius is kept squared: the text 3 becomes 3 * 3 = 9.
    EXPECT_EQ(full->radiusSquared, 9.0f);
    EXPECT_EQ(full->kind, TriggerComponent::OnFirstExit);
    EXPECT_EQ(full->command, "trigger005()");

    TriggerComponent* odd = triggerOf("odd");
    EXPECT_EQ(odd->radiusSquared, 0.0f);  // not a number: 0, so never entered
    // Type names match by exact case: "onenter" sets no kind.
    EXPECT_EQ(odd->kind, TriggerComponent::NoKind);

    EXPECT_EQ(triggerOf("none"), nullptr);
    // Without a type text the entity also keeps the tag it was created with.
    EXPECT_EQ(named("none")->tag, "DEFAULT");
    // The second type text keeps the one trigger and what was set on it.
    EXPECT_EQ(entities.getComponentsOfEntity(named("twice"))->size(), 1u);
    // The radius 2 was read before the second type text. A fresh trigger would be back at -1, so 4
    // shows that the first one was kept.
    EXPECT_EQ(triggerOf("twice")->radiusSquared, 4.0f);
}

TEST_F(LevelElementsTest, ARadiusThatIsNotFiniteLeavesTheTriggerWithoutOne) {
    // 1e39 is a valid decimal but lies above the largest float, about 3.4e38, so it becomes
    // infinite. Such a text is refused and the radius stays at -1, unlike "wide" in the test
    // above, which is no number at all and reads as 0.
    ASSERT_TRUE(load("<scene>"
                     "<obj><name>endless</name><type>TRIGGER</type><trigger_radius>1e39</trigger_radius></obj>"
                     "<obj><name>blank</name><type>TRIGGER</type><trigger_radius>nan</trigger_radius>"
                     "<trigger_radius>inf</trigger_radius></obj>"
                     "</scene>"));
    EXPECT_EQ(triggerOf("endless")->radiusSquared, -1.0f);
    // Two bad texts in a row, nan and then inf, leave it unset as well.
    EXPECT_EQ(triggerOf("blank")->radiusSquared, -1.0f);
    EXPECT_NE(messages.find("Level element <trigger_radius>: \"1e39\" holds a number that is not finite"),
              std::string::npos)
        << messages;
}

TEST_F(LevelElementsTest, ACommandIsKeptWholeAsWrittenAndRunsWhenThePlayerComesIn) {
    // Written over several lines with an escaped "<", read in chunks that cut it anywhere.
    std::string level =
        "<scene><obj><name>gate</name><type>TRIGGER</type>"
        "<transform>1 0 0 0 1 0 0 0 1 0 1 -27</transform>"
        "<trigger_radius>2.5</trigger_radius><trigger_type>ONENTER</trigger_type>"
        "<trigger_command>old()</trigger_command>"
        "<trigger_command>\n"
        "\tlocal steps = 3\n"
        "\tif steps &lt; 4 then gateRan = (gateRan or 0) + steps end\n"
        "</trigger_command></obj></scene>";
    // Five characters per read split tags, the command and possibly "&lt;" between chunks, so the
    // reader has to join the pieces. The size belongs to the shared reader and is put back before
    // the first assertion: ASSERT_TRUE leaves the test when it fails, and later tests would then
    // read in fives.
    TSceneManager::getInstance()->setChunkSize(5);
    bool ok = load(level);
    TSceneManager::getInstance()->setChunkSize(CXMLParser::defaultChunkSize);
    ASSERT_TRUE(ok);
    TriggerComponent* gate = triggerOf("gate");
    ASSERT_NE(gate, nullptr);
    // The second command element replaced the first.
    EXPECT_EQ(gate->command, "\n\tlocal steps = 3\n\tif steps < 4 then gateRan = (gateRan or 0) + steps end\n");

    Entity* player = entities.createEntity();
    Matrix at;
    matrixIdentity(&at);
    // The fourth row of the matrix is the position, so the player stands at (0, 0.7, -26). The
    // gate is at (0, 1, -27), the last three numbers of its transform. The squared distance is
    // 0.09 + 1 = 1.09, inside 2.5 * 2.5 = 6.25.
    at._42 = 0.7f;
    at._43 = -26.0f;
    entities.addComponent(new TransformComponent(player, at), player);
    World::getInstance()->setPlayer(player);
    TriggerSystem& triggers = TriggerSystem::getInstance();
    // The trigger system is shared, so its clock is reset to make the steps below count from a
    // known start. 42 steps of 1/60 are 0.7 seconds.
    triggers.elapsed = 0;
    for (int i = 0; i < 42; ++i) triggers.update(1.0f / 60.0f);
    // The command adds 3 to gateRan on each run, so exactly 3 means that it ran once although the
    // player stayed inside for the remaining steps; a second run would give 6. A failing Lua
    // assert makes runString return false.
    EXPECT_TRUE(LuaManager::getInstance()->runString("assert(gateRan == 3)")) << LuaManager::getInstance()->lastError;
}

TEST_F(LevelElementsTest, ATutorialModelStartsInvisibleAndIsRegisteredAsASign) {
    // The sign's model says visible and still has to start at alpha 0, so being a tutorial
    // outweighs that text. "bare" has no model and must not be registered.
    ASSERT_TRUE(load("<scene>"
                     "<obj><name>t001_k</name><type>TUTORIAL</type><model><visible>true</visible></model></obj>"
                     "<obj><name>plaque</name><model></model></obj>"
                     // The type comes after the model: the model is no sign.
                     "<obj><name>late</name><model></model><type>TUTORIAL</type></obj>"
                     "<obj><name>bare</name><type>TUTORIAL</type></obj>"
                     "</scene>"));
    FadeManager& fades = FadeManager::getInstance();
    Entity* sign = named("t001_k");
    // Only "t001_k" had its type before its model. The count is asserted first, then the sign is
    // looked up by its entity's id.
    ASSERT_EQ(fades.signs.size(), 1u);
    EXPECT_FALSE(fades.signs.at(sign->id));  // waiting to be faded in
    EXPECT_EQ(entities.getComponent<ModelComponent>(sign)->tint.w, 0.0f);
    EXPECT_EQ(entities.getComponent<ModelComponent>(named("plaque"))->tint.w, 1.0f);
    EXPECT_EQ(entities.getComponent<ModelComponent>(named("late"))->tint.w, 1.0f);

    // The script's call fades exactly that sign in.
    fades.update(1.0f / 60.0f);
    // One update with the sign still waiting switches the whole entity off, not just its tint.
    EXPECT_FALSE(sign->active);
    // The script passes "t001" while the entity is named "t001_k", so the call does not need the
    // full entity name.
    ASSERT_TRUE(LuaManager::getInstance()->runString("lh:enableTutorial('t001')"));
    // 62 steps are just over one second. The alpha is compared exactly, so the fade has to end on
    // 1 and not merely near it.
    for (int i = 0; i < 62; ++i) fades.update(1.0f / 60.0f);
    EXPECT_TRUE(sign->active);
    EXPECT_EQ(entities.getComponent<ModelComponent>(sign)->tint.w, 1.0f);
}

TEST_F(LevelElementsTest, LevelSoundsLoopAtTheirEntityFadingUpToTheirLevel) {
    // One sound text of a level, the file it selects and the volume it fades up to.
    struct Case {
        const char* text;
        const char* file;
        float target;
    };
    const Case cases[] = {
        {"fuego", "data/sfx/antorcha.wav", 0.25f},
        {"agua", "data/sfx/water.ogg", 0.2f},
        {"grillos", "data/sfx/grillos.wav", 0.1f},
    };
    std::string level = "<scene>";
    for (const Case& c : cases)
        level += std::string("<obj><name>") + c.text + "</name><transform>1 0 0 0 1 0 0 0 1 4 0 -2</transform><sound>" +
                 c.text + "</sound></obj>";
    // "silent" has a place but a text that selects no sound; "nowhere" has a known text but no
    // transform. Each lacks just one of the two things a level sound needs.
    level += "<obj><name>silent</name><transform>1 0 0 0 1 0 0 0 1 0 0 0</transform><sound>trueno</sound></obj>";
    level += "<obj><name>nowhere</name><sound>fuego</sound></obj></scene>";
    SoundSystem& sound = SoundSystem::getInstance();
    // Sounds of earlier tests may still be in the list, so the check at the end uses the
    // difference: three more, one per case.
    size_t before = sound.instances.size();
    ASSERT_TRUE(load(level));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The record is found under the entity's id written as a decimal string, and its channel
        // carries the same name. Two entities with the same sound text therefore do not share a
        // record.
        std::string id = std::to_string(named(c.text)->id);
        SoundInstance* record = sound.findSoundInstance(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->file, c.file);
        EXPECT_EQ(record->channelName, id);
        // No sound update has run since the load, so the volume is still at the start of its fade
        // while the target is already set.
        EXPECT_EQ(record->volume, 0.0f);
        EXPECT_EQ(record->targetVolume, c.target);
        EXPECT_NE(record->sound, nullptr);  // the file is there and loaded
        EXPECT_EQ(record->channel.setPaused(false), platform::sound::Ok);
    }
    // Another text plays nothing, and an entity without a place gets no sound.
    EXPECT_EQ(sound.instances.size(), before + 3);
    EXPECT_NE(messages.find("sound fuego of nowhere: the entity has no place"), std::string::npos) << messages;
}
