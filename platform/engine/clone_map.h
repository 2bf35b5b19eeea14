#pragma once
// Originals to their copies while an object tree is cloned. References to objects or
// components inside the cloned tree map to the clone's counterparts; anything outside
// the tree (or not copied) maps to itself, so a copied row still points at the list's
// shared parts.
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace engine {

class CloneMap {
public:
    void Add(const GameObject& original, GameObject& copy) { m_Objects[&original] = &copy; }
    void Add(const Component& original, Component& copy) { m_Components[&original] = &copy; }

    GameObject* operator()(GameObject* original) const;
    Transform* operator()(Transform* original) const;
    Component* operator()(Component* original) const;

    template <class T>
    void Remap(T*& p) const {
        if constexpr (std::is_base_of_v<Component, T>)
            p = static_cast<T*>((*this)(static_cast<Component*>(p)));
        else
            p = (*this)(p);
    }
    template <class T>
    void Remap(Ref<T>& r) const {
        T* p = r.Get();
        Remap(p);
        r = Ref<T>(p);
    }
    template <class T>
    void Remap(std::vector<T>& list) const {
        for (auto& item : list) Remap(item);
    }

private:
    std::unordered_map<const GameObject*, GameObject*> m_Objects;
    std::unordered_map<const Component*, Component*> m_Components;
};

}  // namespace engine
