#pragma once
// One interpreter: made on a Manager, it offers the manager's classes to scripts and runs files
// and texts. A failed run (the text does not compile, or a script error is raised while it
// runs) raises ScriptError here, on the C++ side; what the run did before the error stays.
//
// Errors never jump across C++ code: an interpreter error unwinds only to the protected call
// that started the run, and a C++ exception thrown inside a bound method is caught where the
// interpreter called the method and raised there as a script error. A bound method may itself
// run scripts on the same interpreter.
//
// For text that nobody vouches for (a fuzzer), a run can be bounded in instructions and the
// interpreter in memory; by default there is no bound.
#include <cstddef>
#include <string>

struct lua_State;
struct lua_Debug;

namespace platform::script {

class Manager;

class Script {
public:
    // Offers the classes the manager holds now; with the interpreter's standard libraries when
    // asked. Throws ScriptError when the interpreter cannot be set up.
    explicit Script(Manager* manager, bool standardLibraries = true);
    // Closes the interpreter; the instances scripts made are destroyed with it. The manager
    // must outlive the script.
    ~Script();

    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Runs a script file (source or precompiled), chunk named after the path. A file that does not
    // compile raises ScriptSyntaxError; one that cannot be read, or fails as it runs, ScriptError.
    void runFile(const std::string& path);
    // Runs a text as one chunk under the name. Precompiled chunks are refused: the interpreter
    // does not check them, and a forged one can break it. A text that does not compile raises
    // ScriptSyntaxError.
    void runString(const std::string& code, const std::string& chunkName = "[SLB]");

    // Stops a run, with a script error, once it has executed about this many instructions
    // (counted from the start of the outermost run). 0: no bound.
    void setInstructionLimit(unsigned long instructions);
    // Allocations that would take the interpreter beyond this many bytes fail, and the script
    // gets the interpreter's memory error. While a bound is set, each outermost run also
    // restarts a garbage collector that an earlier script stopped. 0: no bound.
    void setMemoryLimit(std::size_t bytes);
    std::size_t memoryInUse() const { return memoryInUse_; }

    // Values left on the interpreter's stack between runs: 0 unless something is amiss.
    int stackHeight() const;

private:
    static void* allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void countInstructions(lua_State* state, lua_Debug* record);
    static int setUp(lua_State* state);
    static int loadFile(lua_State* state);
    static int panic(lua_State* state);

    // Runs the chunk on top of the stack in protected mode; throws with the message on failure.
    void runLoaded(int loadStatus);
    void beginRun();

    lua_State* state_ = nullptr;
    Manager* manager_;
    bool standardLibraries_;
    int depth_ = 0;
    unsigned long instructionLimit_ = 0;
    unsigned long instructionsUsed_ = 0;
    std::size_t memoryLimit_ = 0;
    std::size_t memoryInUse_ = 0;
};

}  // namespace platform::script
