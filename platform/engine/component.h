#pragma once
// Base of every behaviour on a game object. The runtime calls the callbacks below; see
// runtime.h for the order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/methods.h"
#include "platform/engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const;
    uint64_t Id() const { return m_Id; }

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
    // Override to expose methods by name; call the base class's version first.
    virtual void BindMethods(MethodTable& table) {}

private:
    friend class Runtime;
    friend class GameObject;

    GameObject* m_GameObject = nullptr;
    mutable const MethodTable* m_Methods = nullptr;
    uint64_t m_Id = 0;
    std::vector<uint32_t> m_Invokes;  // pending timed-call slots
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_Destroyed = false;
    bool m_NoUpdate = false;
    bool m_NoLateUpdate = false;
    bool m_NoFixedUpdate = false;
};

}  // namespace engine
