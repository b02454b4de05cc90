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

}  // namespace platform::script
