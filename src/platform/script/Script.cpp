#include "platform/script/Script.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>

#include "platform/script/CallBoundary.h"
#include "platform/script/Manager.h"
#include "platform/script/ScriptError.h"

namespace platform::script {
namespace {

// Instructions between two looks at the bound.
constexpr int countInterval = 1000;

// The failure message on top of the stack, read without any call that could raise.
std::string messageOnTop(lua_State* state) {
    switch (lua_type(state, -1)) {
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        return std::string(text, length);
    }
    case LUA_TNUMBER: {
        char digits[64];
        std::snprintf(digits, sizeof digits, LUA_NUMBER_FMT, lua_tonumberx(state, -1, nullptr));
        return digits;
    }
    default: return std::string("(error object is a ") + lua_typename(state, lua_type(state, -1)) + " value)";
    }
}

}  // namespace

Script::Script(Manager* manager, bool standardLibraries)
    : manager_(manager), standardLibraries_(standardLibraries) {
    state_ = lua_newstate(&Script::allocate, this);
    if (!state_) throw ScriptError("the script interpreter could not be created");
    lua_atpanic(state_, &Script::panic);
    // Setting up allocates, so it runs protected like any script.
    lua_pushcfunction(state_, &Script::setUp);
    lua_pushlightuserdata(state_, this);
    if (lua_pcall(state_, 1, 0, 0) != LUA_OK) {
        std::string message = messageOnTop(state_);
        lua_close(state_);
        throw ScriptError(message);
    }
}

Script::~Script() { lua_close(state_); }

int Script::setUp(lua_State* state) {
    auto* self = static_cast<Script*>(lua_touserdata(state, 1));
    if (self->standardLibraries_) luaL_openlibs(state);
    for (const auto& binding : self->manager_->classes()) installClass(state, *binding);
    return 0;
}

int Script::panic(lua_State* state) {
    // An error outside every protected call; the interpreter aborts the process after this.
    std::fprintf(stderr, "unprotected script error: %s\n",
                 lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, nullptr) : "?");
    return 0;
}

void* Script::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* script = static_cast<Script*>(self);
    // For a new block the old size names the kind of object, not a size.
    std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        script->memoryInUse_ -= held;
        return nullptr;
    }
    if (script->memoryLimit_ && newSize > held && script->memoryInUse_ - held + newSize > script->memoryLimit_)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown) script->memoryInUse_ = script->memoryInUse_ - held + newSize;
    return grown;
}

void Script::countInstructions(lua_State* state, lua_Debug*) {
    void* self = nullptr;
    lua_getallocf(state, &self);
    auto* script = static_cast<Script*>(self);
    script->instructionsUsed_ += static_cast<unsigned long>(lua_gethookcount(state));
    if (!script->instructionLimit_ || script->instructionsUsed_ <= script->instructionLimit_) return;
    // From now on every instruction fails, in this thread and in the main one: a script that
    // catches the error gets no further than its next instruction.
    lua_sethook(state, &Script::countInstructions, LUA_MASKCOUNT, 1);
    lua_sethook(script->state_, &Script::countInstructions, LUA_MASKCOUNT, 1);
    char message[80];
    std::snprintf(message, sizeof message, "script stopped after %lu instructions", script->instructionLimit_);
    luaL_error(state, "%s", message);
}

void Script::setInstructionLimit(unsigned long instructions) {
    instructionLimit_ = instructions;
    if (instructions)
        lua_sethook(state_, &Script::countInstructions, LUA_MASKCOUNT, countInterval);
    else
        lua_sethook(state_, nullptr, 0, 0);
}

void Script::setMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }

int Script::stackHeight() const { return lua_gettop(state_); }

void Script::beginRun() {
    if (depth_ > 0) return;
    instructionsUsed_ = 0;
    if (instructionLimit_) lua_sethook(state_, &Script::countInstructions, LUA_MASKCOUNT, countInterval);
    if (memoryLimit_) lua_gc(state_, LUA_GCRESTART, 0);
}

void Script::runLoaded(int loadStatus) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(depth_);
    int status = loadStatus == LUA_OK ? lua_pcall(state_, 0, 0, 0) : loadStatus;
    if (status != LUA_OK) {
        std::string message = messageOnTop(state_);
        lua_pop(state_, 1);
        if (status == LUA_ERRSYNTAX) throw ScriptSyntaxError(message);
        throw ScriptError(message);
    }
}

// Reading a file names its chunk with a new text, which allocates: so it reads protected. The
// reader's own result goes to the caller beside the protected call's.
int Script::loadFile(lua_State* state) {
    const auto* path = static_cast<const char*>(lua_touserdata(state, 1));
    auto* status = static_cast<int*>(lua_touserdata(state, 2));
    *status = luaL_loadfilex(state, path, nullptr);
    if (*status != LUA_OK) return lua_error(state);
    return 1;
}

void Script::runFile(const std::string& path) {
    beginRun();
    int loadStatus = LUA_OK;
    lua_pushcfunction(state_, &Script::loadFile);
    lua_pushlightuserdata(state_, const_cast<char*>(path.c_str()));
    lua_pushlightuserdata(state_, &loadStatus);
    const int status = lua_pcall(state_, 2, 1, 0);
    // A file that does not compile fails as a text that does not.
    runLoaded(status != LUA_OK && loadStatus == LUA_ERRSYNTAX ? LUA_ERRSYNTAX : status);
}

void Script::runString(const std::string& code, const std::string& chunkName) {
    beginRun();
    runLoaded(luaL_loadbufferx(state_, code.data(), code.size(), chunkName.c_str(), "t"));
}

}  // namespace platform::script
