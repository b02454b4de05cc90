#pragma once
// The failure of a script run, raised on the C++ side: the text does not compile, or a script
// error was raised while it ran. Its text is the interpreter's message.
#include <stdexcept>
#include <string>

namespace platform::script {

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// The text (or the file's text) does not compile: nothing of it ran. For source text the message
// starts with the chunk's name and the line where the interpreter gave up ("functions.lua:17:").
class ScriptSyntaxError : public ScriptError {
public:
    using ScriptError::ScriptError;
};

}  // namespace platform::script
