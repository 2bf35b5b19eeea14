/*
 * Looks up the clone's counterpart of an object, transform or component, and hands back the
 * original, null included, when there is none.
 */
#include "platform/engine/clone_map.h"

namespace engine {

GameObject* CloneMap::operator()(GameObject* original) const {
    auto it = m_Objects.find(original);
    return it == m_Objects.end() ? original : it->second;
}

Transform* CloneMap::operator()(Transform* original) const {
    if (!original) return nullptr;
    // Transforms have no map of their own; they are found through their objects.
    return &(*this)(&original->gameObject())->transform();
}

Component* CloneMap::operator()(Component* original) const {
    auto it = m_Components.find(original);
    return it == m_Components.end() ? original : it->second;
}

}  // namespace engine
