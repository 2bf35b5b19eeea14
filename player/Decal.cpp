/*
 * Start schedules Delete by its registered name; Delete then removes the object through the
 * network if this client owns it, or locally if it has no network view.
 */
#include "player/Decal.h"

#include "platform/net/network.h"
#include "platform/net/network_view.h"

void Decal::BindMethods(engine::MethodTable& table) {
    table.Add("Delete", &Decal::Delete);
}

void Decal::Start() {
    Invoke("Delete", m_LifeTime);
}

void Decal::Delete() {
    auto* view = gameObject().GetComponent<net::NetworkView>();
    if (!view) {
        engine::Log::Error("Decal: on an object without a network view; removed here");
        engine::Object::Destroy(&gameObject());
        return;
    }
    // The other copies go when the owner's destroy reaches them.
    if (view->IsMine()) net::Network::Destroy(&gameObject());
}
