#pragma once
// The registry of the C++ classes that scripts may use: each under its script name, with an
// information text, an optional default constructor and its methods in the order they were
// bound. A Script made on the manager offers every class registered before it was made.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/CallArguments.h"

namespace platform::script {

struct MethodBinding {
    std::string className;
    std::string name;
    // The number of arguments after the instance; a call must pass exactly this many.
    int arity = 0;
    // Reads the arguments, calls the method on the object and pushes its results; returns how
    // many it pushed. Throws ScriptError for an argument it cannot convert, and lets through
    // whatever the method throws.
    std::function<int(void* object, CallArguments& call)> call;
};

struct ClassBinding {
    std::string name;
    std::string info;
    // Null until a constructor is bound: scripts then cannot make instances.
    void* (*construct)() = nullptr;
    void (*destroy)(void* object) = nullptr;
    std::vector<std::unique_ptr<MethodBinding>> methods;

    const MethodBinding* findMethod(const std::string& methodName) const;
};

class Manager {
public:
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // The binding registered under the name, made empty on first use.
    ClassBinding& defineClass(const std::string& name);
    const ClassBinding* findClass(const std::string& name) const;
    const std::vector<std::unique_ptr<ClassBinding>>& classes() const { return classes_; }

private:
    std::vector<std::unique_ptr<ClassBinding>> classes_;
};

}  // namespace platform::script
