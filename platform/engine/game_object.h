#pragma once
// A scene object: name, tag, layer, active flag, transform and components. Objects are
// owned by the runtime; game code holds plain pointers (or a Ref when the object may die).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/transform.h"

namespace engine {

class GameObject {
public:
    // A new empty object in the active scene (or in the scene being built).
    static GameObject* Create(std::string name = "GameObject");

    // Active objects only, in creation order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    Transform& transform() { return m_Transform; }
    const Transform& transform() const { return m_Transform; }
    uint64_t Id() const { return m_Id; }
    // True once destroyed (the memory stays valid until the end of the frame).
    bool IsDestroyed() const { return m_Destroyed; }
    // The template this object was instantiated from, if any.
    const std::string& TemplateName() const { return m_TemplateName; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (!c->m_Destroyed)
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (!c->m_Destroyed)
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then children depth-first in order; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : m_Transform.Children())
            if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then up the parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g;
             g = g->m_Transform.Parent() ? &g->m_Transform.Parent()->gameObject() : nullptr)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Runs the named method on every component that binds it; false when none does.
    bool SendMessage(std::string_view method);

private:
    friend class Runtime;
    friend class Transform;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void RefreshActiveInHierarchy(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        for (auto& c : m_Components)
            if (!c->m_Destroyed)
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (auto* child : m_Transform.Children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    Transform m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    std::string m_TemplateName;
    uint64_t m_Id = 0;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Destroyed = false;
    bool m_PendingDestroy = false;
    bool m_Persistent = false;
    // A component of this live object was destroyed: its list is compacted at frame end.
    bool m_LostComponent = false;
};

}  // namespace engine
