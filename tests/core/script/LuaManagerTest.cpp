// The game's script host: its start-up scripts, the chunks it runs and what a failure leaves.
// Each test is a process of its own, so each one sees the host's first use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/entity/EntityManager.h"
#include "core/script/LuaManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BehaviourTree.h"
#include "platform/script/Script.h"
#include "platform/window/Window.h"
#include "support/TemporaryFolder.h"

namespace {

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The lines of the report that mention the part.
int linesWith(const std::string& report, const std::string& part) {
    std::istringstream lines(report);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
    return count;
}

}  // namespace

TEST(LuaManager, FirstRunRunsTheStartupScriptsBeforeTheChunk) {
    // Started in the run folder, where the sample data's scripts lie.
    testing::internal::CaptureStderr();
    LuaManager* lua = LuaManager::getInstance();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // both scripts ran cleanly
    EXPECT_TRUE(lua->runString("assert(tostring(lh):find('^luaMgr instance'))\n"
                               "assert(type(trigger001) == 'function' and type(trigger028) == 'function')"))
        << lua->lastError;
    EXPECT_EQ(LuaManager::getInstance(), lua);
    EXPECT_TRUE(lua->runString("assert(tostring(luaMgr) == "
                               "\"class luaMgr: lh=lua helper, calls super cool functions in the game's engine\")"))
        << lua->lastError;
}

TEST(LuaManager, AFailingChunkReturnsFalseAndKeepsWhatItDidBefore) {
    LuaManager* lua = LuaManager::getInstance();
    EXPECT_FALSE(lua->runString("counter = 41 error('stop here') counter = 0"));
    EXPECT_NE(lua->lastError.find("stop here"), std::string::npos);
    EXPECT_TRUE(lua->runString("counter = counter + 1"));
    EXPECT_EQ(lua->lastError, "");
    EXPECT_TRUE(lua->runString("assert(counter == 42)"));
    // A text that does not compile, an argument error of a method, no text at all.
    EXPECT_FALSE(lua->runString("this is not lua"));
    EXPECT_FALSE(lua->runString("lh:loadScene({})"));
    EXPECT_FALSE(lua->runString("lh:t_ai(1)"));
    EXPECT_FALSE(lua->runString("luaMgr.t_ai()"));
    EXPECT_FALSE(lua->runString(nullptr));
    EXPECT_TRUE(lua->runString(""));
    EXPECT_EQ(lua->script->stackHeight(), 0);
}

TEST(LuaManager, MissingStartupScriptsAreReportedOnceAndTheGameGoesOn) {
    TemporaryFolder folder;  // no data/lua here
    testing::internal::CaptureStderr();
    LuaManager* lua = LuaManager::getInstance();
    EXPECT_TRUE(lua->runString("x = 1"));
    EXPECT_FALSE(lua->runString("trigger001()"));  // the function was never defined
    EXPECT_TRUE(lua->runString("assert(x == 1)"));
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(report, "./data/lua/init.lua"), 1) << report;
    EXPECT_EQ(linesWith(report, "./data/lua/functions.lua"), 1) << report;
    EXPECT_EQ(linesWith(report, "failed"), 2) << report;
}

TEST(LuaManager, AFailingStartupScriptIsReportedAndTheNextOneStillRuns) {
    TemporaryFolder folder;
    std::filesystem::create_directories("data/lua");
    folder.write("data/lua/init.lua", "early = 1\nerror('broken start')\nlate = 1\n");
    folder.write("data/lua/functions.lua", "function f() return early end\n");
    testing::internal::CaptureStderr();
    LuaManager* lua = LuaManager::getInstance();
    EXPECT_TRUE(lua->runString("assert(f() == 1 and late == nil)")) << lua->lastError;
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(report, "broken start"), 1) << report;
    EXPECT_EQ(countOf(report, "functions.lua"), 0) << report;
}

// The story's functions are in the start-up scripts: one that does not compile leaves the levels
// without their intro and triggers, so the program ends with the message box that names the file
// and the line where it breaks, and the debugger output says why.
TEST(LuaManager, AStartupScriptThatDoesNotCompileEndsTheProgramNamingTheFileAndLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string functions;
    for (int line = 1; line < 14; ++line) functions += "-- line " + std::to_string(line) + "\n";
    functions += "function trigger001() startSequence(1) end\n\n\n";  // lines 14 to 16
    const struct {
        const char* name;
        const char* init;
        std::string functions;
        const char* expected;
    } cases[] = {
        {"functions.lua with an end too many", "lh = luaMgr()\n", functions + "end\n",
         "Lua start-up script \\./data/lua/functions\\.lua failed: \\./data/lua/functions\\.lua:17: <eof> "
         "expected near 'end'\n.*box <Error  :-\\(> <No se ha encontrado el archivo data/lua/functions\\.lua:17 o "
         "bien contiene errores>"},
        {"init.lua cut off in a function", "lh = luaMgr()\n\nfunction tdc() lh:tdc()\n", functions,
         "Lua start-up script \\./data/lua/init\\.lua failed: \\./data/lua/init\\.lua:4: 'end' expected \\(to "
         "close 'function' at line 3\\) near <eof>\n.*box <Error  :-\\(> <No se ha encontrado el archivo "
         "data/lua/init\\.lua:4 o bien contiene errores>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::filesystem::create_directories("data/lua");
        folder.write("data/lua/init.lua", c.init);
        folder.write("data/lua/functions.lua", c.functions);
        EXPECT_EXIT(
            {
                platform::window::setMessageBoxHook([](const std::string& text, const std::string& caption) {
                    std::fprintf(stderr, "box <%s> <%s>\n", caption.c_str(), text.c_str());
                });
                LuaManager::getInstance()->runString("trigger001()");
            },
            ::testing::ExitedWithCode(1), c.expected);
    }
}

// A loop that never ends, at the top of a start-up script or in a chunk, is stopped by the
// host's instruction limit with a message naming it, and the game goes on: the next script and
// the next chunks run, work that is far from the limit included.
TEST(LuaManager, ARunawayScriptOrChunkIsStoppedAndTheGameGoesOn) {
    TemporaryFolder folder;
    std::filesystem::create_directories("data/lua");
    folder.write("data/lua/init.lua", "while true do end\nnever = 1\n");
    folder.write("data/lua/functions.lua", "function trigger001() while true do end end\n");
    testing::internal::CaptureStderr();
    LuaManager* lua = LuaManager::getInstance();
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(report, "Lua start-up script ./data/lua/init.lua failed"), 1) << report;
    EXPECT_EQ(linesWith(report, "stopped after"), 1) << report;
    EXPECT_TRUE(lua->runString("assert(never == nil and type(trigger001) == 'function')")) << lua->lastError;

    for (const char* runaway : {"trigger001()", "local function f() return f() end f()",
                                "while true do pcall(function() while true do end end) end"}) {
        SCOPED_TRACE(runaway);
        EXPECT_FALSE(lua->runString(runaway));
        EXPECT_NE(lua->lastError.find("stopped after"), std::string::npos) << lua->lastError;
        EXPECT_EQ(lua->script->stackHeight(), 0);
    }
    // A long but ending chunk: a million turns of a loop.
    EXPECT_TRUE(lua->runString("local n = 0 for i = 1, 1000000 do n = n + i end assert(n == 500000500000)"))
        << lua->lastError;
}

TEST(LuaManager, EveryTriggerFunctionOfTheSampleScriptsRuns) {
    LuaManager* lua = LuaManager::getInstance();
    // Each ends in a method of luaMgr; without a level, what they act on is missing and they
    // only report that.
    testing::internal::CaptureStderr();
    for (const char* call : {"trigger001()", "trigger002()", "trigger003()", "trigger004()", "trigger005()",
                             "trigger006()", "trigger010()", "trigger011()", "trigger012()", "trigger020()",
                             "trigger028()", "startSequence(3)", "showSign('t001')", "hideSign('t001')",
                             "checkpoint('r001')", "ai() ai()", "anim() anim()", "triggers() triggers()", "tdc()"})
        EXPECT_TRUE(lua->runString(call)) << call << ": " << lua->lastError;
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("no player in the level"), std::string::npos) << report;
    // "startSequence(3)" made the third sequence.
    int sequences = 0;
    for (auto [entity, behaviour] : EntityManager::getInstance().getComponents<BTComponent>())
        if (entity->tag == "CINE_SEQ" && behaviour->tree && behaviour->tree->root->name == "CineSeq03") ++sequences;
    EXPECT_EQ(sequences, 2) << "trigger003() and startSequence(3)";
}
