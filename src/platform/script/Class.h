#pragma once
// Binds a C++ class for scripts, one call after the other:
//
//     Class<Helper>("helper", manager).info("what it is for").constructor()
//         .method("spawn", &Helper::spawn).method("rename", &Helper::rename);
//
// A script then makes an instance with helper() and calls h:spawn(2.5). Argument and result
// types are the ones a script can hand over by value: float, double, int, bool and text
// (std::string, by value or const reference); results may also be void.
#include <cfloat>
#include <cmath>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/script/Manager.h"

namespace platform::script {

template <class T>
struct Argument;

template <>
struct Argument<double> {
    static double read(const CallArguments& call, int argument) { return call.number(argument); }
};
template <>
struct Argument<float> {
    // Beyond float's range is infinity rather than an undefined conversion.
    static float read(const CallArguments& call, int argument) {
        double value = call.number(argument);
        if (value > FLT_MAX) return HUGE_VALF;
        if (value < -FLT_MAX) return -HUGE_VALF;
        return static_cast<float>(value);
    }
};
template <>
struct Argument<int> {
    static int read(const CallArguments& call, int argument) { return call.integer(argument); }
};
template <>
struct Argument<bool> {
    static bool read(const CallArguments& call, int argument) { return call.boolean(argument); }
};
template <>
struct Argument<std::string> {
    static std::string read(const CallArguments& call, int argument) { return call.text(argument); }
};

template <class R>
int pushResult(CallArguments& call, const R& value) {
    if constexpr (std::is_same_v<R, bool>) {
        call.pushBoolean(value);
    } else if constexpr (std::is_integral_v<R>) {
        call.pushInteger(static_cast<long long>(value));
    } else {
        static_assert(std::is_floating_point_v<R>, "a bound method returns void, a number or a bool");
        call.pushNumber(static_cast<double>(value));
    }
    return 1;
}

template <class T>
class Class {
public:
    Class(const std::string& name, Manager* manager) : binding_(&manager->defineClass(name)) {}

    // The class's information text.
    Class& info(const std::string& text) {
        binding_->info = text;
        return *this;
    }

    // Scripts may make instances by calling the class; an instance lives until the
    // interpreter collects it.
    Class& constructor() {
        binding_->construct = []() -> void* { return new T(); };
        binding_->destroy = [](void* object) { delete static_cast<T*>(object); };
        return *this;
    }

    template <class R, class... A>
    Class& method(const std::string& name, R (T::*function)(A...)) {
        return bind<R, A...>(name, [function](T* object, std::decay_t<A>&... values) -> R {
            return (object->*function)(values...);
        });
    }
    template <class R, class... A>
    Class& method(const std::string& name, R (T::*function)(A...) const) {
        return bind<R, A...>(name, [function](T* object, std::decay_t<A>&... values) -> R {
            return (object->*function)(values...);
        });
    }

private:
    template <class R, class... A, class Invoke>
    Class& bind(const std::string& name, Invoke invoke) {
        auto binding = std::make_unique<MethodBinding>();
        binding->className = binding_->name;
        binding->name = name;
        binding->arity = static_cast<int>(sizeof...(A));
        binding->call = [invoke](void* object, CallArguments& call) -> int {
            return callWith<R, std::decay_t<A>...>(static_cast<T*>(object), invoke, call,
                                                   std::index_sequence_for<A...>{});
        };
        binding_->methods.push_back(std::move(binding));
        return *this;
    }

    template <class R, class... V, class Invoke, std::size_t... I>
    static int callWith(T* object, const Invoke& invoke, CallArguments& call, std::index_sequence<I...>) {
        // Braced initialisation reads the arguments in order, first to last.
        std::tuple<V...> values{Argument<V>::read(call, static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            invoke(object, std::get<I>(values)...);
            return 0;
        } else {
            return pushResult<std::decay_t<R>>(call, invoke(object, std::get<I>(values)...));
        }
    }

    ClassBinding* binding_;
};

}  // namespace platform::script
