/*
 * Gives a bound method's binding access to one call's arguments on the interpreter stack, and
 * pushes its results there. Readers map argument N to a stack slot counted from the first
 * argument, and a failed conversion leaves through refuse as a C++ exception. Integers go through
 * the number reader first, so both refuse the same non-numeric values.
 */
#include "platform/script/CallArguments.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/script/ScriptError.h"

namespace platform::script {

int CallArguments::count() const {
    int top = lua_gettop(state_);
    // With a top of 3 and a first index of 2 there are two arguments.
    return top >= first_ ? top - first_ + 1 : 0;
}

void CallArguments::refuse(int argument, const char* expected) const {
    char message[160];
    // A missing argument is reported as "no value"; text beyond 159 characters is cut.
    std::snprintf(message, sizeof message, "argument %d: %s expected, got %s", argument, expected,
                  lua_typename(state_, lua_type(state_, first_ + argument - 1)));
    throw ScriptError(message);
}

double CallArguments::number(int argument) const {
    int converted = 0;
    // A numeric text converts in place of its value; no allocation, so nothing can raise.
    lua_Number value = lua_tonumberx(state_, first_ + argument - 1, &converted);
    if (!converted) refuse(argument, "number");
    return value;
}

int CallArguments::integer(int argument) const {
    double value = number(argument);
    // Negating the whole test also refuses NaN. The bounds are exclusive: 2147483647.5 passes,
    // 2147483648 does not.
    if (!(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0)) refuse(argument, "integer in range");
    return static_cast<int>(lua_tointegerx(state_, first_ + argument - 1, nullptr));
}

bool CallArguments::boolean(int argument) const {
    return lua_toboolean(state_, first_ + argument - 1) != 0;
}

std::string CallArguments::text(int argument) const {
    int index = first_ + argument - 1;
    // The type is checked first because lua_tolstring would turn a number on the stack into a
    // string.
    switch (lua_type(state_, index)) {
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* bytes = lua_tolstring(state_, index, &length);
        return std::string(bytes, length);
    }
    case LUA_TNUMBER: {
        // The interpreter's own number format, written here: its conversion would allocate.
        char digits[64];
        std::snprintf(digits, sizeof digits, LUA_NUMBER_FMT, lua_tonumberx(state_, index, nullptr));
        return digits;
    }
    default: refuse(argument, "string");
    }
}

void CallArguments::pushNumber(double value) { lua_pushnumber(state_, value); }
void CallArguments::pushInteger(long long value) { lua_pushinteger(state_, static_cast<lua_Integer>(value)); }
void CallArguments::pushBoolean(bool value) { lua_pushboolean(state_, value ? 1 : 0); }

}  // namespace platform::script
