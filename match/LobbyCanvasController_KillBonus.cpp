/*
 * Makes kill drops from the "SpawnKillBonusItem" call. The whole message is checked before
 * anything is created; then the template is spawned and given the sent bytes as its name, which is
 * how KillPickUp::Find knows it later.
 */
#include "core/GameProps.h"
#include "match/KillPickUp.h"
#include "match/LobbyCanvasController.h"

void LobbyCanvasController::BindRpcs(net::RpcTable& table) {
    table.Add("SpawnKillBonusItem", &LobbyCanvasController::SpawnKillBonusItem);
}

void LobbyCanvasController::SpawnKillBonusItem(uint8_t _ID, net::IntArray _Pos,
                                               net::ByteArray _OwnerID) {
    const std::string name(_OwnerID.begin(), _OwnerID.end());
    // The size test must stay first, because the last test uses _ID as an index into
    // m_KillBonuses.
    if (_ID >= m_KillBonuses.size() || _ID >= static_cast<int>(E_KillPickup::Count) ||
        _Pos.size() != 3 || !KillPickUp::IsDropName(name) || KillPickUp::Find(name) ||
        !engine::Templates::Has(m_KillBonuses[_ID])) {
        engine::Log::Warning("LobbyCanvasController: \"SpawnKillBonusItem\" refused");
        return;
    }
    const engine::Vector3 at =
        GameProps::IntArrayToVector3(std::vector<int>(_Pos.begin(), _Pos.end()));
    engine::GameObject* go = engine::Object::Instantiate(
        m_KillBonuses[_ID], at + engine::Vector3(0, 1.5f, 0), engine::Quaternion::identity());
    if (go) go->SetName(name);
}
