// The script binding: classes, instances and typed methods as scripts see them, script errors
// raised on the C++ side, and C++ exceptions raised in scripts, with nothing skipped between.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/script/Class.h"
#include "platform/script/Manager.h"
#include "platform/script/Script.h"
#include "platform/script/ScriptError.h"
#include "support/TemporaryFolder.h"

using platform::script::Class;
using platform::script::Manager;
using platform::script::Script;
using platform::script::ScriptError;
using platform::script::ScriptSyntaxError;

namespace {

// Counts how often a guard object on a method's C++ stack frame was destroyed: a long jump
// over the frame would skip it.
int guardsDestroyed = 0;
// Its destructor runs when the frame is left normally or unwound by an exception, so the count
// grows by one for each frame properly cleaned up.
struct FrameGuard {
    ~FrameGuard() { ++guardsDestroyed; }
};

// Goes up in the constructor and down in the destructor. It is not reset between tests, so it
// relies on each interpreter destroying its instances when it closes.
int countersAlive = 0;
// Holds the bytes last passed from a script, so that a test can inspect them after the run.
std::string lastKept;
class Counter;
// The newest instance, for reading C++ state that scripts cannot see. It is not cleared on
// destruction, so use it just while a script still holds that instance.
Counter* lastMade = nullptr;
// Lets a bound method start another run in the interpreter that is calling it. The fixture owns
// the script and sets this for each test.
Script* scriptForNestedRuns = nullptr;

// The class exposed to scripts. Its methods differ in their argument and result types, so that
// each conversion between script and C++ values is exercised, and the last two bound methods leave
// their frame through exceptions.
class Counter {
public:
    Counter() {
        ++countersAlive;
        lastMade = this;
    }
    ~Counter() { --countersAlive; }

    int add(int amount) { return total += amount; }
    double scale(float factor) { return total * factor; }
    // The result depends on the text, so a script can see both boolean values.
    bool rename(const std::string& text) {
        name = text;
        return !text.empty();
    }
    // Takes the bytes by value, because the text must outlive the script value it came from.
    void keep(std::string bytes) { lastKept = std::move(bytes); }
    void reset() { total = 0; }
    int get() const { return total; }
    void fail(const std::string& why) {
        // Must be constructed before the throw, or there would be nothing to count.
        FrameGuard guard;
        throw std::runtime_error(why);
    }
    void nested(const std::string& code) {
        FrameGuard guard;
        std::string local = "a C++ object on the frame";
        // May throw when the inner script fails. The increment below is then skipped while the
        // guard is still destroyed, and the tests tell the two outcomes apart that way.
        scriptForNestedRuns->runString(code);
        ++nestedDone;
    }

    int total = 0;
    std::string name;
    int nestedDone = 0;
};

// Bound without a constructor, to show what scripts get when they try to make or use such a class.
class Probe {
public:
    void grab() {}
};

class ScriptBindingTest : public testing::Test {
protected:
    ScriptBindingTest() {
        // The order of these calls is visible later: the binding lists its methods as registered,
        // with add at index 0 and nested at index 7.
        Class<Counter>("Counter", &manager)
            .info("counts for tests")
            .constructor()
            .method("add", &Counter::add)
            .method("scale", &Counter::scale)
            .method("rename", &Counter::rename)
            .method("keep", &Counter::keep)
            .method("reset", &Counter::reset)
            .method("get", &Counter::get)
            .method("fail", &Counter::fail)
            .method("nested", &Counter::nested);
        Class<Probe>("Probe", &manager).info("no constructor").method("grab", &Probe::grab);
        // The second argument opens the standard libraries, which most of the test scripts need,
        // if just for assert.
        script = std::make_unique<Script>(&manager, true);
        scriptForNestedRuns = script.get();
        // Counts start afresh for each test, since the variable outlives the fixture.
        guardsDestroyed = 0;
    }

    // The message of the failed run, or "" when it did not fail.
    std::string failure(const std::string& code) {
        // Syntax errors arrive here too, being a kind of ScriptError. Any other exception passes
        // through and fails the test.
        try {
            script->runString(code);
        } catch (const ScriptError& error) {
            return error.what();
        }
        return "";
    }
    // Success is read from an empty message, so an error without text would count as success.
    bool runs(const std::string& code) { return failure(code).empty(); }

    // Declared before the script so that it is destroyed after it: members go in reverse order,
    // and the script was built with a pointer to the manager.
    Manager manager;
    std::unique_ptr<Script> script;
};

}  // namespace

TEST_F(ScriptBindingTest, MethodsReturnTheirResultsToTheScript) {
    EXPECT_TRUE(runs("c = Counter()\n"
                     "assert(c:add(2) == 2)\n"
                     "assert(c:add(3) == 5)\n"
                     "assert(c:get() == 5)\n"
                     "assert(c:scale(0.5) == 2.5)\n"
                     "assert(c:rename('x') == true and c:rename('') == false)\n"
                     "assert(c:reset() == nil and c:get() == 0)"))
        << failure("");
    // A run must leave nothing on the interpreter's stack, or repeated runs would slowly fill it.
    EXPECT_EQ(script->stackHeight(), 0);
}

TEST_F(ScriptBindingTest, ArgumentsConvertAsTheInterpreterConverts) {
    // The total goes 4, then 4 + 2 = 6, then 6 - 1 = 5. Truncation is towards zero; rounding down
    // would take -1.5 to -2 and leave 4.
    ASSERT_TRUE(runs("c = Counter()\n"
                     "assert(c:add('4') == 4)\n"      // a numeric text is a number
                     "assert(c:add(2.9) == 6)\n"      // integers truncate
                     "assert(c:add(-1.5) == 5)\n"
                     "c:rename(12)\n"                 // a number is a text
                     "assert(c:rename(0.25))"));
    // The doubled backslash passes the escape on to Lua, which makes a three-byte string with a
    // zero in the middle.
    EXPECT_TRUE(runs("c:keep('a\\0b')"));
    // The explicit length is needed because construction from a plain literal would stop at the
    // zero byte.
    EXPECT_EQ(lastKept, std::string("a\0b", 3));
}

// An explicit nil counts as an argument. Two nils passed to add report the count and not the type,
// so the number is checked before the values are converted.
TEST_F(ScriptBindingTest, WrongNumberOfArgumentsIsAScriptError) {
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"c:add()", "Counter:add expects 1 argument, got 0"},
        {"c:add(1, 2)", "Counter:add expects 1 argument, got 2"},
        {"c:add(nil, nil)", "expects 1 argument, got 2"},
        {"c:reset(1)", "Counter:reset expects 0 arguments, got 1"},
        {"c:get(nil)", "Counter:get expects 0 arguments, got 1"},
    };
    // A total of 7 serves as a marker: a reset that got through would make it 0, and an add would
    // change it as well.
    ASSERT_TRUE(runs("c = Counter() c:add(7)"));
    for (const Case& test : cases) {
        std::string message = failure(test.code);
        EXPECT_NE(message.find(test.message), std::string::npos) << test.code << " -> " << message;
        EXPECT_NE(message.find("[SLB]"), std::string::npos) << message;  // the chunk's name
    }
    EXPECT_TRUE(runs("assert(c:get() == 7)"));  // none of the calls reached the method
}

// A number must also fit the parameter: 2^40 is beyond a 32-bit int and 0/0 is NaN, so neither has
// an integer value to pass. Nil is refused as a text and as a number.
TEST_F(ScriptBindingTest, ValuesOfTheWrongTypeAreScriptErrors) {
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"c:add({})", "argument 1: number expected, got table"},
        {"c:add('seven')", "argument 1: number expected, got string"},
        {"c:add(nil)", "argument 1: number expected, got nil"},
        {"c:add(2^40)", "argument 1: integer in range expected"},
        {"c:add(0/0)", "argument 1: integer in range expected"},
        {"c:scale(true)", "number expected, got boolean"},
        {"c:rename({})", "argument 1: string expected, got table"},
        {"c:rename(nil)", "string expected, got nil"},
        {"c:rename(print)", "string expected, got function"},
    };
    ASSERT_TRUE(runs("c = Counter()"));
    for (const Case& test : cases) {
        std::string message = failure(test.code);
        EXPECT_NE(message.find(test.message), std::string::npos) << test.code << " -> " << message;
    }
    // A failed conversion must stop the call before the method runs, so the total is still zero.
    EXPECT_TRUE(runs("assert(c:get() == 0)"));
}

TEST_F(ScriptBindingTest, MethodsNeedAnInstanceOfTheirClass) {
    ASSERT_TRUE(runs("c = Counter()"));
    // With a dot, the first argument takes the place of the instance. These calls pass a number,
    // nothing, the class itself, a text and a file handle. The handle is also a userdata, so
    // checking for a userdata alone would not be enough.
    for (const char* code : {"Counter.add(1)", "c.add(1)", "Counter.add(Counter, 1)", "c.get()",
                             "Counter.get('text')", "Counter.get(io.stdout)"}) {
        std::string message = failure(code);
        EXPECT_NE(message.find("called without a Counter instance"), std::string::npos) << code << " -> " << message;
    }
    // Written with a dot but given the instance, the call is fine.
    EXPECT_TRUE(runs("assert(c.add(c, 2) == 2)"));
    // A class without a constructor makes no instances; its methods have nothing to act on.
    EXPECT_NE(failure("Probe()").find("Probe has no constructor"), std::string::npos);
    // The instance is checked even though grab can never receive a valid one.
    EXPECT_NE(failure("Probe.grab()").find("called without a Probe instance"), std::string::npos);
    EXPECT_NE(failure("Counter(1)").find("takes no arguments"), std::string::npos);
}

TEST_F(ScriptBindingTest, AnExceptionInAMethodBecomesAScriptErrorAfterItsFrameIsUnwound) {
    std::string message = failure("c = Counter() c:fail('boom')");
    EXPECT_NE(message.find("Counter:fail: boom"), std::string::npos) << message;
    // One guard means that the C++ frame was unwound before the error went on into the
    // interpreter.
    EXPECT_EQ(guardsDestroyed, 1);
    // A script can catch it like any error.
    EXPECT_TRUE(runs("local ok, why = pcall(c.fail, c, 'again')\n"
                     "assert(not ok and why:find('again'))"));
    EXPECT_EQ(guardsDestroyed, 2);
    // The failed call and the caught one both leave the stack balanced.
    EXPECT_EQ(script->stackHeight(), 0);
}

TEST_F(ScriptBindingTest, AScriptErrorInsideANestedRunLeavesBothSidesIntact) {
    ASSERT_TRUE(runs("c = Counter() before = 1"));
    // The inner run fails; its error passes out of the method as a C++ exception, unwinding
    // the method's frame, and continues in the outer script as a script error.
    std::string message = failure("c:nested('inner = 1 error(\"deep\")') after = 1");
    EXPECT_NE(message.find("Counter:nested:"), std::string::npos) << message;
    EXPECT_NE(message.find("deep"), std::string::npos) << message;
    EXPECT_EQ(guardsDestroyed, 1);
    // What the inner run did before its error stays, while the outer chunk stopped at the call and
    // never reached its last assignment.
    EXPECT_TRUE(runs("assert(inner == 1 and after == nil)"));
    // The exception left the method before its increment.
    EXPECT_EQ(lastMade->nestedDone, 0);
    // Caught in the outer script, the outer run goes on.
    EXPECT_TRUE(runs("local ok = pcall(c.nested, c, 'error(\"deep\")') assert(not ok) after = 2"));
    EXPECT_TRUE(runs("assert(after == 2)"));
    // A nested run that succeeds returns normally, and nests again.
    EXPECT_TRUE(runs("c:nested([[c:nested('x = 5') y = x + 1]])\n assert(y == 6)"));
    // One guard from the first failure, one from the caught failure and two from the nested pair
    // make four.
    EXPECT_EQ(guardsDestroyed, 4);
    // The inner and outer calls act on the same instance and both finish, which adds two.
    EXPECT_EQ(lastMade->nestedDone, 2);
    EXPECT_EQ(script->stackHeight(), 0);
}

TEST_F(ScriptBindingTest, CompileAndRunErrorsRaiseScriptErrorsAndKeepEarlierEffects) {
    EXPECT_NE(failure("x = = 1").find("[SLB]"), std::string::npos);
    EXPECT_NE(failure("set = 1 error('stop') set = 2").find("stop"), std::string::npos);
    EXPECT_TRUE(runs("assert(set == 1)"));
    // A table has no text of its own, so the message names the type of the error object.
    EXPECT_NE(failure("error({})").find("error object is a table"), std::string::npos);
    EXPECT_NE(failure("error(42)").find("42"), std::string::npos);
    EXPECT_EQ(script->stackHeight(), 0);
}

TEST_F(ScriptBindingTest, TextsAreNeverReadAsPrecompiledChunks) {
    // Dumping a function yields its precompiled form, and keep carries those bytes out to C++ so
    // that they can be given back as a script.
    ASSERT_TRUE(runs("c = Counter() c:keep(string.dump(function() ran = true end))"));
    // Checked first, because the next line reads the first byte.
    ASSERT_FALSE(lastKept.empty());
    EXPECT_EQ(lastKept[0], '\x1b');  // the bytes came over whole, zero bytes included
    std::string message = failure(lastKept);
    EXPECT_NE(message.find("binary chunk"), std::string::npos) << message;
    // The function would have set this variable, so nil proves that its body did not run.
    EXPECT_TRUE(runs("assert(ran == nil)"));
}

TEST_F(ScriptBindingTest, FilesRunWithTheirOwnChunkNameAndMissingOnesFail) {
    TemporaryFolder folder;
    folder.write("setup.lua", "fromFile = Counter()\nfromFile:add(3)\n");
    folder.write("broken.lua", "x = 1\nerror('in the file')\n");
    script->runFile("setup.lua");
    EXPECT_TRUE(runs("assert(fromFile:get() == 3)"));
    try {
        script->runFile("broken.lua");
        // Reached just when no exception was thrown; without it, a run that wrongly succeeds would
        // pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
        // The error is on the file's second line, so both the file name and the line number must
        // come from the chunk.
        EXPECT_NE(std::string(error.what()).find("broken.lua:2: in the file"), std::string::npos) << error.what();
    }
    try {
        script->runFile("missing.lua");
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("cannot open missing.lua"), std::string::npos) << error.what();
    }
    EXPECT_EQ(script->stackHeight(), 0);
}

// A caller can tell a text or file that does not compile (nothing of it ran) from one that fails
// as it runs or cannot be read at all.
TEST_F(ScriptBindingTest, TextsAndFilesThatDoNotCompileRaiseSyntaxErrors) {
    TemporaryFolder folder;
    folder.write("unclosed.lua", "x = 1\nfunction f()\n");
    folder.write("broken.lua", "x = 1\nerror('in the file')\n");
    const struct {
        const char* name;
        // The lambdas capture by reference, so they must run while the fixture's script is alive,
        // as they do in the loop below.
        std::function<void()> run;
        bool syntax;
        const char* message;
    } cases[] = {
        {"a text", [&] { script->runString("x = = 1", "text"); }, true, "[string \"text\"]:1:"},
        {"a precompiled text", [&] { script->runString("\x1bLua", "text"); }, true, "binary chunk"},
        {"a file", [&] { script->runFile("unclosed.lua"); }, true, "unclosed.lua:3: 'end' expected"},
        {"a text that fails as it runs", [&] { script->runString("error('stop')"); }, false, "stop"},
        {"a file that fails as it runs", [&] { script->runFile("broken.lua"); }, false, "broken.lua:2: in the file"},
        {"a missing file", [&] { script->runFile("missing.lua"); }, false, "cannot open missing.lua"},
    };
    for (const auto& c : cases) {
        // Adds the row's name to any failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        // The syntax error handler must come first: it is the more specific type, and the general
        // handler would otherwise take both kinds.
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const ScriptSyntaxError& error) {
            EXPECT_TRUE(c.syntax) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        } catch (const ScriptError& error) {
            EXPECT_FALSE(c.syntax) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // Checked after each row, so a leak is pinned to the failure that caused it.
        EXPECT_EQ(script->stackHeight(), 0);
    }
}

TEST_F(ScriptBindingTest, InstancesLiveUntilCollectedOrTheInterpreterCloses) {
    ASSERT_TRUE(runs("a = Counter() b = Counter()"));
    EXPECT_EQ(countersAlive, 2);
    // Dropping the name makes one instance unreachable. Lua may need a second full collection to
    // free an object that has a finalizer, so two are run.
    ASSERT_TRUE(runs("a = nil collectgarbage() collectgarbage()"));
    EXPECT_EQ(countersAlive, 1);
    // Closing the interpreter destroys the instance that a script variable still refers to.
    script.reset();
    EXPECT_EQ(countersAlive, 0);
}

TEST_F(ScriptBindingTest, StandardLibrariesAreOpenAndClassesDescribeThemselves) {
    EXPECT_TRUE(runs("assert(string and table and math and io and os and coroutine and debug and package "
                     "and bit32)"));
    EXPECT_TRUE(runs("assert(tostring(Counter) == 'class Counter: counts for tests')"));
    EXPECT_TRUE(runs("assert(tostring(Counter()):find('^Counter instance'))"));
    // Lua returns a metatable's __metatable field in place of the table when there is one, so
    // scripts cannot get at the real table.
    EXPECT_TRUE(runs("assert(getmetatable(Counter()) == false)"));
    const auto* binding = manager.findClass("Counter");
    // Fatal on failure, because the pointer is dereferenced next.
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->info, "counts for tests");
    ASSERT_EQ(binding->methods.size(), 8u);
    EXPECT_EQ(binding->methods[0]->name, "add");
    EXPECT_EQ(binding->methods[7]->name, "nested");
    // The arity counts the declared parameter and leaves out the instance.
    EXPECT_EQ(binding->findMethod("rename")->arity, 1);

    // A second interpreter on the same manager gets the classes but, with false, no standard
    // libraries. Indexing the missing string table is then an error.
    Script bare(&manager, false);
    EXPECT_NO_THROW(bare.runString("local c = Counter() c:add(1)"));
    EXPECT_THROW(bare.runString("local length = string.len"), ScriptError);
}

// Each bound is tested with a script that would otherwise run on, and the same interpreter must
// still work afterwards.
TEST_F(ScriptBindingTest, BoundsStopEndlessAndGreedyScriptsAndLeaveTheInterpreterUsable) {
    script->setInstructionLimit(5000000);
    // 16 << 20 is 16,777,216 bytes.
    script->setMemoryLimit(16 << 20);
    EXPECT_NE(failure("while true do end").find("script stopped"), std::string::npos);
    // Catching the error does not buy more time.
    EXPECT_NE(failure("while true do pcall(function() while true do end end) end").find("script stopped"),
              std::string::npos);
    // A loop inside a coroutine must be stopped as well, though Lua keeps debug hooks separately
    // for each thread.
    EXPECT_NE(failure("local co = coroutine.wrap(function() while true do end end) co()").find("script stopped"),
              std::string::npos);
    // A single request of 100 million bytes exceeds the bound by itself.
    EXPECT_NE(failure("s = string.rep('x', 100000000)").find("not enough memory"), std::string::npos);
    // Here the bound is reached by many small tables, with the collector switched off by the
    // script.
    EXPECT_NE(failure("collectgarbage('stop') t = {} for i = 1, 1e7 do t[i] = {} end").find("not enough memory"),
              std::string::npos);
    // Every run starts with a fresh budget; the collector runs again.
    EXPECT_TRUE(runs("t = nil for i = 1, 50000 do local x = {} end"));
    EXPECT_LT(script->memoryInUse(), std::size_t(16 << 20));
    EXPECT_EQ(script->stackHeight(), 0);
    // Zero cannot mean a budget of no instructions, since the loop below still completes.
    script->setInstructionLimit(0);
    EXPECT_TRUE(runs("for i = 1, 300000 do end"));
}
