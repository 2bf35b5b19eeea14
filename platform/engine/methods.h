#pragma once
// Methods reachable by name: timed calls ("Invoke"), routines started by name and
// "run the operation named X". Each component class fills its table once by overriding
// Component::BindMethods; derived classes call their base's BindMethods first.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/routine.h"

namespace engine {

class Component;

// Argument of a routine started by name.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

class MethodTable {
public:
    using Method = std::function<void(Component&)>;
    using RoutineFactory = std::function<Routine(Component&, const Arg&)>;

    template <class T>
    void Add(const std::string& name, void (T::*fn)()) {
        m_Methods[name] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
    }
    template <class T>
    void AddRoutine(const std::string& name, Routine (T::*fn)()) {
        m_Routines[name] = [fn](Component& c, const Arg&) { return (static_cast<T&>(c).*fn)(); };
    }
    template <class T, class A>
    void AddRoutine(const std::string& name, Routine (T::*fn)(A)) {
        using V = std::decay_t<A>;
        m_Routines[name] = [fn](Component& c, const Arg& a) {
            const V* v = std::get_if<V>(&a);
            return (static_cast<T&>(c).*fn)(v ? *v : V{});
        };
    }

    // The returned entry pointers stay valid for the life of the table.
    const std::pair<const std::string, Method>* FindMethod(std::string_view name) const;
    const RoutineFactory* FindRoutine(std::string_view name) const;

private:
    std::map<std::string, Method, std::less<>> m_Methods;
    std::map<std::string, RoutineFactory, std::less<>> m_Routines;
};

}  // namespace engine
