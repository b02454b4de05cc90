#pragma once
// One call from a script into a bound method, as the method's binding sees it: the arguments
// after the instance, numbered from 1, and the results it hands back.
//
// The readers convert as the interpreter does (a numeric text is a number, a number is a text)
// and raise ScriptError for a value they cannot convert. Nothing here raises an interpreter
// error, so a binding may run any C++ code around these calls.
#include <string>

struct lua_State;

namespace platform::script {

class CallArguments {
public:
    // The arguments start at stack index `first`.
    CallArguments(lua_State* state, int first) : state_(state), first_(first) {}

    int count() const;

    double number(int argument) const;
    // The interpreter's integer conversion of a number; a value outside the range of int is
    // refused rather than wrapped.
    int integer(int argument) const;
    // The interpreter's truth: only nil and false are false.
    bool boolean(int argument) const;
    // A text may hold zero bytes; a number is written as the interpreter writes it.
    std::string text(int argument) const;

    // Results; the stack always has room for the few a binding returns.
    void pushNumber(double value);
    void pushInteger(long long value);
    void pushBoolean(bool value);

private:
    // "argument N: <what> expected, got <type>".
    [[noreturn]] void refuse(int argument, const char* expected) const;

    lua_State* state_;
    int first_;
};

}  // namespace platform::script
