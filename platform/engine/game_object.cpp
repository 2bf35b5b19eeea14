/*
 * Creates, finds, activates and messages game objects, with the Runtime holding the object list
 * and reacting to changes. Searches walk that list in order and skip destroyed or inactive
 * objects. Each object has its own active flag and one combined with its ancestors', and the
 * second must be refreshed down the tree before the runtime is told.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/runtime.h"

namespace engine {

GameObject::GameObject(std::string name) : m_Transform(*this), m_Name(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    return Runtime::Get().NewObject(std::move(name));
}

GameObject* GameObject::Find(std::string_view name) {
    for (auto& o : Runtime::Get().Objects())
        if (!o->m_Destroyed && o->m_ActiveInHierarchy && o->m_Name == name) return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (auto& o : Runtime::Get().Objects())
        if (!o->m_Destroyed && o->m_ActiveInHierarchy && o->m_Tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& o : Runtime::Get().Objects())
        if (!o->m_Destroyed && o->m_ActiveInHierarchy && o->m_Tag == tag) out.push_back(o.get());
    return out;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Runtime::Get().AttachComponent(*this, std::move(c));
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active || m_Destroyed) return;
    // Taken before the refresh so the runtime can compare. Under an inactive parent the object's
    // own flag changes, yet the combined one is false before and after.
    bool was = m_ActiveInHierarchy;
    m_ActiveSelf = active;
    Transform* p = m_Transform.Parent();
    RefreshActiveInHierarchy(p ? p->gameObject().m_ActiveInHierarchy : true);
    Runtime::Get().OnActiveChanged(*this, was);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    m_ActiveInHierarchy = parentActive && m_ActiveSelf;
    for (Transform* c : m_Transform.Children())
        c->gameObject().RefreshActiveInHierarchy(m_ActiveInHierarchy);
}

bool GameObject::SendMessage(std::string_view method) {
    bool any = false;
    // Indexes and rereads the size each round, since a called method may attach components to this
    // object and invalidate iterators.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        Component* c = m_Components[i].get();
        if (c->m_Destroyed) continue;
        if (auto* entry = c->Methods().FindMethod(method)) {
            entry->second(*c);
            any = true;
        }
    }
    return any;
}

}  // namespace engine
