// Level triggers: when their commands run as the player moves, the 0.7 s between checks, the
// one-shot triggers' removal, the hold during a chase and the commands' text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/entity/TransformComponent.h"
#include "core/scene/CXMLParser.h"
#include "core/script/LuaManager.h"
#include "core/script/TriggerComponent.h"
#include "core/script/TriggerSystem.h"

namespace {

constexpr float step = 1.0f / 60.0f;

bool chasing = false;
bool chaseQuery() { return chasing; }

class TriggerSystemTest : public testing::Test {
protected:
    void SetUp() override {
        entities.destroyAllEntities();
        triggers.clearRemovals();
        triggers.elapsed = 0;
        triggers.setChaseQuery(nullptr);
        chasing = false;
        player = placed("player", 100, 0, 0);
        World::getInstance()->setPlayer(player);
        lua->runString("fired = {}");
    }
    void TearDown() override {
        World::getInstance()->player = nullptr;
        entities.destroyAllEntities();
        triggers.clearRemovals();
        triggers.setChaseQuery(nullptr);
    }

    Entity* placed(const std::string& name, float x, float y, float z) {
        Entity* entity = entities.createEntity();
        entity->name = name;
        entities.registerName(entity);
        Matrix m;
        matrixIdentity(&m);
        m._41 = x;
        m._42 = y;
        m._43 = z;
        entities.addComponent(new TransformComponent(entity, m), entity);
        return entity;
    }
    // A trigger of radius 2 at x = 0 whose command counts its firings under its name.
    TriggerComponent* trigger(const std::string& name, const char* kind) {
        Entity* entity = placed(name, 0, 0, 0);
        entity->tag = "TRIGGER";
        auto* trigger = new TriggerComponent(entity);
        entities.addComponent(trigger, entity);
        trigger->radiusSquared = 4.0f;
        trigger->setKind(kind);
        trigger->command = "fired." + name + " = (fired." + name + " or 0) + 1";
        return trigger;
    }
    void movePlayerTo(float x) { entities.getComponent<TransformComponent>(player)->local->_41 = x; }
    // One check: a full period of fixed steps.
    void check() {
        for (int i = 0; i < 42; ++i) triggers.update(step);
    }
    int firings(const std::string& name) {
        for (int count = 0; count < 10; ++count)
            if (lua->runString(("assert((fired." + name + " or 0) == " + std::to_string(count) + ")").c_str()))
                return count;
        return -1;
    }

    EntityManager& entities = EntityManager::getInstance();
    TriggerSystem& triggers = TriggerSystem::getInstance();
    LuaManager* lua = LuaManager::getInstance();
    Entity* player = nullptr;
};

}  // namespace

// A command that fails changes nothing more than it did before failing, but is reported with
// the interpreter's message: a script error, a function the start-up scripts did not define,
// and a command that would never end, which the script host stops. The game goes on: the
// one-shot trigger still goes, and the other triggers still fire.
TEST_F(TriggerSystemTest, FailingCommandsAreReportedWithTheInterpretersMessage) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"error('boom')", "boom"},
        {"trigger999()", "attempt to call global 'trigger999'"},
        {"while true do end", "stopped after"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        movePlayerTo(100.0f);
        check();
        TriggerComponent* failing = trigger("failing", "ONFIRSTENTER");
        failing->command = c.command;
        trigger("next", "ONENTER");
        movePlayerTo(0.0f);
        testing::internal::CaptureStderr();
        check();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report.rfind(std::string("Trigger failing: the command \"") + c.command + "\" failed: ", 0), 0u)
            << report;
        EXPECT_NE(report.find(c.message), std::string::npos) << report;
        EXPECT_EQ(firings("next"), 1);
        check();
        EXPECT_EQ(entities.findEntityByName("failing"), nullptr) << "the one-shot trigger went all the same";
        entities.destroyEntity(entities.findEntityByName("next"), true);
        lua->runString("fired = {}");
    }
}

TEST_F(TriggerSystemTest, KindsAreSetByTheirExactNames) {
    struct Case {
        const char* text;
        int kind;
    } cases[] = {{"ONENTER", 0}, {"ONEXIT", 1}, {"ONFIRSTENTER", 2}, {"ONFIRSTEXIT", 3}};
    for (const Case& c : cases) {
        TriggerComponent trigger(player);
        EXPECT_EQ(trigger.kind, TriggerComponent::NoKind);
        trigger.setKind(c.text);
        EXPECT_EQ(trigger.kind, c.kind) << c.text;
        trigger.setKind("onenter");  // other texts leave the kind as it is
        trigger.setKind("");
        EXPECT_EQ(trigger.kind, c.kind) << c.text;
    }
}

TEST_F(TriggerSystemTest, OnEnterFiresOncePerEntryAndOnExitOncePerExit) {
    trigger("enter", "ONENTER");
    trigger("leave", "ONEXIT");
    check();
    EXPECT_EQ(firings("enter"), 0);
    movePlayerTo(1.5f);
    check();
    EXPECT_EQ(firings("enter"), 1);
    EXPECT_EQ(firings("leave"), 0);
    check();
    check();  // staying inside fires nothing more
    EXPECT_EQ(firings("enter"), 1);
    movePlayerTo(2.0f);  // exactly on the sphere is outside
    check();
    EXPECT_EQ(firings("leave"), 1);
    movePlayerTo(0.0f);
    check();
    EXPECT_EQ(firings("enter"), 2);
    EXPECT_EQ(firings("leave"), 1);
}

TEST_F(TriggerSystemTest, ChecksComeEveryPointSevenSecondsOfGameTime) {
    trigger("enter", "ONENTER");
    movePlayerTo(0.0f);
    triggers.update(0.5f);
    EXPECT_EQ(firings("enter"), 0);
    triggers.update(0.2f);
    EXPECT_EQ(firings("enter"), 1);
    EXPECT_EQ(triggers.elapsed, 0.0f);
    // In and out again between two checks: the trigger never sees the player.
    movePlayerTo(50.0f);
    check();
    for (int i = 0; i < 20; ++i) triggers.update(step);
    movePlayerTo(0.0f);
    for (int i = 0; i < 10; ++i) triggers.update(step);
    movePlayerTo(50.0f);
    for (int i = 0; i < 12; ++i) triggers.update(step);
    EXPECT_EQ(firings("enter"), 1);
    // Sixty fixed steps make exactly one check.
    triggers.elapsed = 0;
    movePlayerTo(0.0f);
    for (int i = 0; i < 41; ++i) triggers.update(step);
    EXPECT_EQ(firings("enter"), 1);
    for (int i = 41; i < 60; ++i) triggers.update(step);
    EXPECT_EQ(firings("enter"), 2);
}

TEST_F(TriggerSystemTest, OneShotTriggersFireOnceAndGoAtTheNextCheck) {
    TriggerComponent* once = trigger("once", "ONFIRSTENTER");
    Entity* entity = once->owner;
    int id = entity->id;
    Entity* child = placed("child", 0, 5, 0);
    entities.getComponent<TransformComponent>(child)->setParent(entities.getComponent<TransformComponent>(entity));
    int childId = child->id;
    movePlayerTo(0.0f);
    check();
    EXPECT_EQ(firings("once"), 1);
    ASSERT_EQ(triggers.removalQueue.size(), 1u);
    EXPECT_EQ(entities.getEntityById(id), entity);  // still there until the next check
    check();
    EXPECT_EQ(entities.getEntityById(id), nullptr);
    EXPECT_EQ(entities.getEntityById(childId), nullptr);  // with its children
    EXPECT_TRUE(triggers.removalQueue.empty());
    EXPECT_EQ(firings("once"), 1);

    TriggerComponent* exitOnce = trigger("exitOnce", "ONFIRSTEXIT");
    check();
    movePlayerTo(30.0f);
    check();
    EXPECT_EQ(firings("exitOnce"), 1);
    EXPECT_EQ(triggers.removalQueue.size(), 1u);
    (void)exitOnce;
}

TEST_F(TriggerSystemTest, AChaseHoldsBackBothTheTriggersAndTheRemovals) {
    trigger("once", "ONFIRSTENTER");
    trigger("enter", "ONENTER");
    movePlayerTo(0.0f);
    check();
    ASSERT_EQ(firings("once"), 1);
    ASSERT_EQ(triggers.removalQueue.size(), 1u);
    // Nothing reports a chase until the awareness compass does.
    EXPECT_FALSE(triggers.isChaseReported());
    triggers.setChaseQuery(chaseQuery);
    chasing = true;
    movePlayerTo(40.0f);
    check();
    movePlayerTo(0.0f);
    check();
    check();
    EXPECT_EQ(triggers.removalQueue.size(), 1u);
    EXPECT_EQ(firings("enter"), 1);
    // The chase ends: the first check after it removes and checks.
    chasing = false;
    movePlayerTo(40.0f);
    check();
    EXPECT_TRUE(triggers.removalQueue.empty());
    movePlayerTo(0.0f);
    check();
    EXPECT_EQ(firings("enter"), 2);
}

TEST_F(TriggerSystemTest, InactiveTriggersAreSkippedAndKeepTheirState) {
    TriggerComponent* enter = trigger("enter", "ONENTER");
    movePlayerTo(0.0f);
    check();
    ASSERT_TRUE(enter->inside);
    enter->owner->active = false;
    movePlayerTo(30.0f);
    check();
    EXPECT_TRUE(enter->inside);
    movePlayerTo(0.0f);
    check();
    enter->owner->active = true;
    check();  // the player never left, as far as the trigger knows
    EXPECT_EQ(firings("enter"), 1);
}

TEST_F(TriggerSystemTest, TriggersWithoutRadiusKindOrPlaceNeverFire) {
    TriggerComponent* noRadius = trigger("noRadius", "ONENTER");
    noRadius->radiusSquared = -1.0f;
    TriggerComponent* noKind = trigger("noKind", "ONENTER");
    noKind->kind = TriggerComponent::NoKind;
    Entity* nowhere = entities.createEntity();
    auto* noPlace = new TriggerComponent(nowhere);
    noPlace->radiusSquared = 1e9f;
    noPlace->kind = TriggerComponent::OnEnter;
    noPlace->command = "fired.noPlace = 1";
    entities.addComponent(noPlace, nowhere);
    movePlayerTo(0.0f);
    check();
    EXPECT_EQ(firings("noRadius"), 0);
    EXPECT_EQ(firings("noKind"), 0);
    EXPECT_EQ(firings("noPlace"), 0);
    // A failing command is ignored; the trigger still counts as entered.
    TriggerComponent* failing = trigger("failing", "ONFIRSTENTER");
    failing->command = "error('broken')";
    movePlayerTo(30.0f);
    check();
    movePlayerTo(0.0f);
    check();
    EXPECT_TRUE(failing->inside);
    EXPECT_EQ(triggers.removalQueue.size(), 1u);
}

namespace {

// What the scene loader does with a trigger's command text, on the XML reader.
class CommandReader : public CXMLParser {
public:
    explicit CommandReader(TriggerComponent* trigger) : trigger_(trigger) {}
    void onStartElement(const std::string& name, std::map<std::string, std::string>&) override {
        inCommand_ = name == "trigger_command";
    }
    void onData(const std::string& text) override {
        if (inCommand_) trigger_->appendCommand(text);
    }
    void onEndElement(const std::string&) override { inCommand_ = false; }

private:
    TriggerComponent* trigger_;
    bool inCommand_ = false;
};

}  // namespace

TEST_F(TriggerSystemTest, ACommandRunsWholeAsWrittenInTheLevelFile) {
    TriggerComponent* enter = trigger("enter", "ONENTER");
    enter->command.clear();
    std::istringstream level(
        "<entity><trigger_command>x = 1\n"
        "if x &lt; 2 then fired.enter = 'less' end\n"
        "fired.lines = 3</trigger_command></entity>");
    CommandReader reader(enter);
    reader.setChunkSize(7);
    ASSERT_TRUE(reader.xmlParseStream(level, "level"));
    EXPECT_EQ(enter->command, "x = 1\nif x < 2 then fired.enter = 'less' end\nfired.lines = 3");
    movePlayerTo(0.0f);
    check();
    EXPECT_TRUE(lua->runString("assert(fired.enter == 'less' and fired.lines == 3)"));
}
