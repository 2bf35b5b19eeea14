/*
 * Collects the positive view ids of network views made from the player template, so views without
 * an id yet are skipped.
 */
#include "match/NetPlayers.h"

#include "platform/engine/runtime.h"
#include "platform/net/network_view.h"

namespace match {

std::vector<int> NetPlayerViewIds() {
    std::vector<int> ids;
    for (net::NetworkView* v : engine::Object::FindObjectsOfType<net::NetworkView>())
        if (v->InstantiatedFrom() == kNetPlayerTemplate && v->viewID() > 0)
            ids.push_back(v->viewID());
    return ids;
}

}  // namespace match
