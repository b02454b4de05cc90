// Any text through the game's script host, as a console line would come: the host must come
// back with true or false and the game must carry on.
//
// The standard libraries are open in the game; here the parts that reach outside the process
// (files, commands, the environment, loading C code), end it, or escape the bounds (the debug
// library, precompiled chunks, the pattern matcher, whose backtracking runs outside the
// instruction count) are taken away before any input runs. Each input is bounded in
// instructions and the interpreter in memory, so an endless or greedy line just fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/script/LuaManager.h"
#include "platform/script/Script.h"

namespace {

const char* const sandbox = R"(
    local load, clock, time, difftime = load, os.clock, os.time, os.difftime
    io, package, debug, require, dofile, loadfile, print = nil, nil, nil, nil, nil, nil, function() end
    os = {clock = clock, time = time, difftime = difftime}
    for _, name in ipairs({"dump", "find", "match", "gmatch", "gsub"}) do string[name] = nil end
    _G.load = function(chunk, name, mode, env) return load(chunk, name, "t", env) end
)";

}  // namespace

// The pad library's system bus connection (libdbus) is kept for the whole process and never
// freed; it is no leak of an input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    LuaManager* lua = LuaManager::getInstance();
    if (!lua->runString(sandbox)) {
        std::fprintf(stderr, "sandbox failed: %s\n", lua->lastError.c_str());
        std::abort();
    }
    lua->script->setInstructionLimit(1000000);
    lua->script->setMemoryLimit(64u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    LuaManager* lua = LuaManager::getInstance();
    lua->runString(line.c_str());
    if (lua->script->stackHeight() != 0) std::abort();
    return 0;
}
