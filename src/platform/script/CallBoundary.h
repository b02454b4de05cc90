#pragma once
// Inside the script binding: the functions the interpreter calls for a bound class (its
// constructor, its methods, the collection of an instance) and the setting-up of a class's
// tables in an interpreter.
struct lua_State;

namespace platform::script {

struct ClassBinding;

// Sets the global named after the class to its class table: the methods by name, a call that
// makes an instance, and a text naming the class with its information. Instances share one
// metatable that finds the methods and destroys the object when collected. Raises interpreter
// errors (memory): call it in protected mode.
void installClass(lua_State* state, const ClassBinding& binding);

}  // namespace platform::script
