// Where the interpreter and C++ meet. The interpreter raises its errors with a long jump,
// which must never pass a C++ frame with something to destroy; so every function the
// interpreter calls here is in two halves. The inner half runs the C++ (reading arguments,
// calling the method, catching whatever it throws) and reports a failure as plain text in a
// buffer; it uses only interpreter calls that cannot raise. The outer half holds nothing but
// that buffer, and raises the script error once the inner half has returned.
#include "platform/script/CallBoundary.h"

#include <lua.hpp>

#include <cstdio>
#include <exception>

#include "platform/script/CallArguments.h"
#include "platform/script/Manager.h"

namespace platform::script {
namespace {

struct ErrorText {
    char text[512];
};

void describe(ErrorText* error, const char* className, const char* name, const char* what) {
    std::snprintf(error->text, sizeof error->text, "%s:%s: %s", className, name, what);
}

// The object of the instance at stack index 1, when that value is an instance of the class
// whose instance metatable is upvalue 2; otherwise null.
void* instanceAtBottom(lua_State* state) {
    if (lua_gettop(state) < 1 || lua_type(state, 1) != LUA_TUSERDATA) return nullptr;
    if (!lua_getmetatable(state, 1)) return nullptr;
    bool ours = lua_rawequal(state, -1, lua_upvalueindex(2)) != 0;
    lua_pop(state, 1);
    if (!ours) return nullptr;
    return *static_cast<void**>(lua_touserdata(state, 1));
}

// Inner half of a method call: the number of results, or -1 with the error described.
int invokeMethod(lua_State* state, const MethodBinding& method, ErrorText* error) noexcept {
    const char* className = method.className.c_str();
    const char* name = method.name.c_str();
    void* object = instanceAtBottom(state);
    if (!object) {
        std::snprintf(error->text, sizeof error->text,
                      "%s.%s: called without a %s instance (write object:%s(...))", className, name,
                      className, name);
        return -1;
    }
    int given = lua_gettop(state) - 1;
    if (given != method.arity) {
        std::snprintf(error->text, sizeof error->text, "%s:%s expects %d argument%s, got %d", className,
                      name, method.arity, method.arity == 1 ? "" : "s", given);
        return -1;
    }
    try {
        CallArguments call(state, 2);
        return method.call(object, call);
    } catch (const std::exception& failure) {
        describe(error, className, name, failure.what());
    } catch (...) {
        describe(error, className, name, "unknown C++ exception");
    }
    return -1;
}

int callMethod(lua_State* state) {
    const auto* method = static_cast<const MethodBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
    ErrorText error;
    int results = invokeMethod(state, *method, &error);
    if (results < 0) return luaL_error(state, "%s", error.text);
    return results;
}

bool constructObject(const ClassBinding& binding, void** slot, ErrorText* error) noexcept {
    try {
        *slot = binding.construct();
        return true;
    } catch (const std::exception& failure) {
        std::snprintf(error->text, sizeof error->text, "%s(): %s", binding.name.c_str(), failure.what());
    } catch (...) {
        std::snprintf(error->text, sizeof error->text, "%s(): unknown C++ exception", binding.name.c_str());
    }
    return false;
}

// The class table's call: upvalue 1 the class, upvalue 2 the instance metatable; argument 1
// is the class table itself.
int constructInstance(lua_State* state) {
    const auto* binding = static_cast<const ClassBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
    if (!binding->construct) return luaL_error(state, "%s has no constructor", binding->name.c_str());
    if (lua_gettop(state) != 1)
        return luaL_error(state, "%s(): the constructor takes no arguments", binding->name.c_str());
    // The block exists, empty, before the object: a memory error here leaves nothing behind.
    void** slot = static_cast<void**>(lua_newuserdata(state, sizeof(void*)));
    *slot = nullptr;
    lua_pushvalue(state, lua_upvalueindex(2));
    lua_setmetatable(state, -2);
    ErrorText error;
    if (!constructObject(*binding, slot, &error)) return luaL_error(state, "%s", error.text);
    return 1;
}

void destroyObject(const ClassBinding& binding, void* object) noexcept {
    try {
        binding.destroy(object);
    } catch (...) {
        // A destructor that throws loses its object, not the interpreter.
    }
}

int collectInstance(lua_State* state) {
    const auto* binding = static_cast<const ClassBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
    auto* slot = static_cast<void**>(lua_touserdata(state, 1));
    if (slot && *slot) {
        destroyObject(*binding, *slot);
        *slot = nullptr;
    }
    return 0;
}

int instanceToText(lua_State* state) {
    const auto* binding = static_cast<const ClassBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
    lua_pushfstring(state, "%s instance: %p", binding->name.c_str(), lua_touserdata(state, 1));
    return 1;
}

int classToText(lua_State* state) {
    const auto* binding = static_cast<const ClassBinding*>(lua_touserdata(state, lua_upvalueindex(1)));
    lua_pushfstring(state, "class %s: %s", binding->name.c_str(), binding->info.c_str());
    return 1;
}

void setClosure(lua_State* state, int table, const char* field, lua_CFunction function, const void* binding,
                int instanceMetatable) {
    lua_pushlightuserdata(state, const_cast<void*>(binding));
    int upvalues = 1;
    if (instanceMetatable) {
        lua_pushvalue(state, instanceMetatable);
        upvalues = 2;
    }
    lua_pushcclosure(state, function, upvalues);
    lua_setfield(state, table, field);
}

}  // namespace

void installClass(lua_State* state, const ClassBinding& binding) {
    lua_newtable(state);
    int classTable = lua_gettop(state);
    lua_newtable(state);
    int instanceMetatable = lua_gettop(state);

    for (const auto& method : binding.methods)
        setClosure(state, classTable, method->name.c_str(), callMethod, method.get(), instanceMetatable);

    lua_pushvalue(state, classTable);
    lua_setfield(state, instanceMetatable, "__index");
    setClosure(state, instanceMetatable, "__gc", collectInstance, &binding, 0);
    setClosure(state, instanceMetatable, "__tostring", instanceToText, &binding, 0);
    // Scripts cannot reach or replace the metatable, which is what marks an instance as one.
    lua_pushboolean(state, 0);
    lua_setfield(state, instanceMetatable, "__metatable");

    lua_newtable(state);
    int classMetatable = lua_gettop(state);
    setClosure(state, classMetatable, "__call", constructInstance, &binding, instanceMetatable);
    setClosure(state, classMetatable, "__tostring", classToText, &binding, 0);
    lua_setmetatable(state, classTable);

    lua_pushvalue(state, classTable);
    lua_setglobal(state, binding.name.c_str());
    lua_settop(state, classTable - 1);
}

}  // namespace platform::script
