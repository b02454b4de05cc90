/*
 * Stores class bindings in registration order and finds them, and their methods, by a linear
 * search on the exact name.
 */
#include "platform/script/Manager.h"

namespace platform::script {

const MethodBinding* ClassBinding::findMethod(const std::string& methodName) const {
    for (const auto& method : methods)
        if (method->name == methodName) return method.get();
    return nullptr;
}

ClassBinding& Manager::defineClass(const std::string& name) {
    for (auto& binding : classes_)
        if (binding->name == name) return *binding;
    // Each binding has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    classes_.push_back(std::make_unique<ClassBinding>());
    classes_.back()->name = name;
    return *classes_.back();
}

const ClassBinding* Manager::findClass(const std::string& name) const {
    for (const auto& binding : classes_)
        if (binding->name == name) return binding.get();
    return nullptr;
}

}  // namespace platform::script
