#pragma once
// Base of every behaviour on a game object. The runtime calls the callbacks below; see
// runtime.h for the order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/methods.h"
#include "platform/engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class CloneMap;

// A small number per component class, given the first time a component of it is asked.
int KindOf(const std::type_info& kind);

class Component {
public:
    Component() = default;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const;
    uint64_t Id() const { return m_Id; }
    // The number of this component's class (see KindOf).
    int Kind() const {
        if (m_Kind < 0) m_Kind = KindOf(typeid(*this));
        return m_Kind;
    }

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return m_Destroyed; }

    // Timed calls by method name, in scaled time. A delay of 0 runs on the next frame.
    // They keep running while the component is disabled or its object inactive, and die
    // with the object. A one-shot call is no longer pending while its callback runs.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float period);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();  // all of this component's
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Runs the method bound under this name now; false (and a log line) when unknown.
    bool CallMethod(std::string_view method);

    // Routines stop when the object is deactivated or destroyed. Starting one on an
    // inactive object logs a warning and does nothing.
    void StartCoroutine(Routine routine);
    void StartCoroutine(std::string_view name, Arg arg = {});
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    const MethodTable& Methods() const;

    // The copy a cloned object gets, or nullptr when the class has none (the clone then
    // goes without it, with a warning). ENGINE_COPYABLE gives a class whose members copy
    // plainly its copy in one line.
    virtual std::unique_ptr<Component> Copy() const { return nullptr; }
    // Runs on the copy once every component of the clone exists, before any Awake: points
    // references into the cloned tree at their counterparts in the clone. Classes holding
    // pointers or Refs override it (base class's version first).
    virtual void RemapReferences(const CloneMap& map) {}

    // Callbacks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The base versions mark the class as not needing the call, so frames skip it.
    virtual void Update() { m_NoUpdate = true; }
    virtual void LateUpdate() { m_NoLateUpdate = true; }
    virtual void FixedUpdate() { m_NoFixedUpdate = true; }
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnApplicationPause(bool paused) {}

protected:
    // For copies: the settings a class declares copy with it; the engine's own state (object,
    // id, lifecycle, timed calls, routines) starts fresh. Only the enabled flag is kept.
    Component(const Component& other) : m_Enabled(other.m_Enabled) {}

    // Override to expose methods by name; call the base class's version first.
    virtual void BindMethods(MethodTable& table) {}

private:
    friend class Runtime;
    friend class GameObject;

    GameObject* m_GameObject = nullptr;
    mutable const MethodTable* m_Methods = nullptr;
    uint64_t m_Id = 0;
    mutable int m_Kind = -1;
    std::vector<uint32_t> m_Invokes;  // pending timed-call slots
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_Destroyed = false;
    bool m_NoUpdate = false;
    bool m_NoLateUpdate = false;
    bool m_NoFixedUpdate = false;
};

// The component as a T, or null. Objects hold components of a few dozen kinds and are
// searched by type many times a frame; a failed cast walks the whole class tree and a hash
// lookup per component adds up over a scene, so each component keeps its kind's number and
// whether a kind is a T sits in a flat table.
template <class T>
T* ComponentAs(Component* c) {
    static std::vector<int8_t> isT;  // per kind: 0 unknown, 1 a T, 2 not
    const int kind = c->Kind();
    if (static_cast<size_t>(kind) >= isT.size()) isT.resize(static_cast<size_t>(kind) + 1, 0);
    int8_t& known = isT[static_cast<size_t>(kind)];
    if (known == 0) known = dynamic_cast<T*>(c) ? 1 : 2;
    if (known != 1) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}

}  // namespace engine

// In a component class whose members copy plainly: its copy for cloned objects.
#define ENGINE_COPYABLE(Class)                                 \
    std::unique_ptr<engine::Component> Copy() const override { \
        return std::make_unique<Class>(*this);                 \
    }
