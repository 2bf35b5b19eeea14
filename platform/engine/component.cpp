/*
 * Connects components and routines to the runtime. Timed calls and coroutines are handed on to the
 * Runtime singleton, while methods called by name are found in a table built once per class and
 * remembered by each component. SetEnabled runs the enable callbacks itself. A routine's co_await
 * only records on its promise what it waits for, and the routine is resumed from elsewhere.
 */
#include "platform/engine/component.h"

#include <exception>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace engine {

int KindOf(const std::type_info& kind) {
    static std::unordered_map<std::type_index, int> kinds;
    // The size is read before the insertion, so new classes get 0, 1, 2 in the order they are
    // first asked, and a known class keeps its number. ComponentAs indexes a vector with these, so
    // they must stay small and dense.
    return kinds.try_emplace(std::type_index(kind), static_cast<int>(kinds.size())).first->second;
}

Transform& Component::transform() const {
    return m_GameObject->transform();
}

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // The flag is already stored, so callbacks see the new value. Before Awake, after destruction
    // or under an inactive object only the flag changes.
    if (!m_Awoken || m_Destroyed || !m_GameObject->ActiveInHierarchy()) return;
    if (enabled)
        OnEnable();
    else
        OnDisable();
}

bool Component::IsActiveAndEnabled() const {
    return m_Enabled && !m_Destroyed && m_GameObject->ActiveInHierarchy();
}

void Component::Invoke(std::string_view method, float delay) {
    // The negative period marks a call that runs once.
    Runtime::Get().ScheduleInvoke(*this, method, delay, -1.0f);
}
void Component::InvokeRepeating(std::string_view method, float delay, float period) {
    Runtime::Get().ScheduleInvoke(*this, method, delay, period);
}
void Component::CancelInvoke(std::string_view method) {
    Runtime::Get().CancelInvoke(*this, method);
}
void Component::CancelInvoke() {
    Runtime::Get().CancelAllInvokes(*this);
}
bool Component::IsInvoking(std::string_view method) const {
    return Runtime::Get().IsInvoking(*this, method);
}
bool Component::IsInvoking() const {
    return !m_Invokes.empty();
}

bool Component::CallMethod(std::string_view method) {
    auto* entry = Methods().FindMethod(method);
    if (!entry) {
        Log::Warning("Method " + std::string(method) + " is not bound on " + m_GameObject->Name());
        return false;
    }
    entry->second(*this);
    return true;
}

void Component::StartCoroutine(Routine routine) {
    Runtime::Get().StartRoutine(*this, std::string(), std::move(routine));
}

void Component::StartCoroutine(std::string_view name, Arg arg) {
    auto* factory = Methods().FindRoutine(name);
    if (!factory) {
        Log::Warning("Coroutine " + std::string(name) + " is not bound on " + m_GameObject->Name());
        return;
    }
    // The factory builds the routine from this component and the argument; the name goes with it
    // so that StopCoroutine can refer to it later.
    Runtime::Get().StartRoutine(*this, std::string(name), (*factory)(*this, arg));
}

void Component::StopCoroutine(std::string_view name) {
    Runtime::Get().StopRoutine(*this, name);
}
void Component::StopAllCoroutines() {
    Runtime::Get().StopAllRoutines(*this);
}

const MethodTable& Component::Methods() const {
    if (!m_Methods) m_Methods = &Runtime::Get().MethodsFor(*this);
    return *m_Methods;
}

// The runtime asks each component class for its table once.
const MethodTable& Runtime::MethodsFor(const Component& c) {
    // The key is the dynamic type, so a derived class gets a table apart from its base's. The
    // first component of a class fills it for all others of that class, so bindings must act on
    // the component passed to them and not capture this one.
    auto& slot = m_MethodTables[std::type_index(typeid(c))];
    if (!slot) {
        slot = std::make_unique<MethodTable>();
        const_cast<Component&>(c).BindMethods(*slot);
    }
    return *slot;
}

const std::pair<const std::string, MethodTable::Method>* MethodTable::FindMethod(
    std::string_view name) const {
    auto it = m_Methods.find(name);
    return it == m_Methods.end() ? nullptr : &*it;
}

const MethodTable::RoutineFactory* MethodTable::FindRoutine(std::string_view name) const {
    auto it = m_Routines.find(name);
    return it == m_Routines.end() ? nullptr : &it->second;
}

void Routine::promise_type::unhandled_exception() {
    // An error ends the routine that raised it, with a log line.
    try {
        // Rethrows the exception in flight, so the handlers below can tell a standard exception,
        // which has a message, from anything else.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an error: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown error");
    }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(Seconds s) {
    kind = WaitKind::Time;
    wakeTime = Runtime::Get().Time().time + static_cast<double>(s.value);
    frame = Runtime::Get().Time().frameCount;
    return {false};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    kind = WaitKind::Frame;
    frame = Runtime::Get().Time().frameCount;
    return {false};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    // A condition that already holds gives a ready awaiter, and the routine carries on without
    // suspending. Otherwise the condition moves into the promise to be tested later.
    if (w.condition && w.condition()) return {true};
    kind = WaitKind::Condition;
    condition = std::move(w.condition);
    return {false};
}

}  // namespace engine
